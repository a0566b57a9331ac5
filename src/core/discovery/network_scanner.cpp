#include "core/discovery/network_scanner.h"

#include "core/async/blocking_pool.h"
#include "core/async/timeout.h"
#include "core/discovery/discovery_run.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace quarry {

namespace {

// Single-address discovery reads the neighbour table off its caller's executor. Made on first
// use and never destroyed, like the engine's other process-wide pools.
async::BlockingPool& neighbourPool() {
    static auto* pool = new async::BlockingPool("quarrymap.neigh", 2);
    return *pool;
}

// The neighbour table a moment after an address answered (the kernel lists it once resolved),
// read off the caller's executor; nothing when the read was stopped. The worker owns a copy of
// the reader: a cancelled caller returns before it ends.
asio::awaitable<std::optional<DiscoveryProbes::Neighbours>>
settledNeighbours(const DiscoveryProbes& probes) {
    co_await async::sleepFor(NetworkScanner::neighbourSettleDelay);
    co_return co_await async::runBlocking(
        neighbourPool(),
        [read = probes.readNeighbours](std::stop_token stop) { return read(std::move(stop)); });
}

} // namespace

NetworkScanner::NetworkScanner(ScanProfile profile) : NetworkScanner(profile, systemProbes()) {}

NetworkScanner::NetworkScanner(ScanProfile profile, DiscoveryProbes probes)
    : m_profile(profile), m_probes(std::move(probes)) {}

ScanStream NetworkScanner::scan(std::vector<std::string> addresses) const {
    return ScanStream([addresses = std::move(addresses), profile = m_profile,
                       probes = m_probes](std::stop_token stop, ScanEventQueue& events) mutable {
        DiscoveryRun run(std::move(addresses), profile, std::move(probes), events, stop);
        run.execute();
    });
}

ScanStream NetworkScanner::scan(const ScanRange& range) const {
    return scan(range.addresses());
}

asio::awaitable<std::optional<DiscoverResult>> NetworkScanner::discover(std::string ip,
                                                                        bool useTCPFallback) {
    static const DiscoveryProbes probes = systemProbes();
    co_return co_await discover(probes, std::move(ip), useTCPFallback);
}

asio::awaitable<std::optional<DiscoverResult>>
NetworkScanner::ping(std::string ip, std::chrono::steady_clock::duration timeout) {
    static const DiscoveryProbes probes = systemProbes();
    co_return co_await ping(probes, std::move(ip), timeout);
}

asio::awaitable<std::optional<DiscoverResult>>
NetworkScanner::discover(const DiscoveryProbes& probes, std::string ip, bool useTCPFallback) {
    auto address = IPv4::uint32(ip);
    if (!address || async::stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return std::nullopt;
    }
    if (auto answer = co_await ping(probes, ip, replyTimeout)) {
        co_return answer;
    }
    if (async::stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return std::nullopt;
    }
    const auto ranges = probes.localRanges();
    const bool local = std::any_of(ranges.begin(), ranges.end(), [&](const ScanRange& range) {
        return range.contains(*address);
    });
    if (!local) {
        if (!useTCPFallback) {
            co_return std::nullopt;
        }
        co_return co_await tcpFallback(probes, ip);
    }
    const auto own = probes.ownAddresses();
    const DiscoverResult neighbour = DiscoverResult::neighbour();
    if (std::find(own.begin(), own.end(), ip) != own.end()) {
        co_return neighbour;
    }
    const auto arp = co_await settledNeighbours(probes);
    if (arp && arp->macByAddress.contains(ip)) {
        co_return neighbour;
    }
    if (useTCPFallback && !probes.pingerAvailable()) {
        co_return co_await tcpFallback(probes, ip);
    }
    co_return std::nullopt;
}

asio::awaitable<std::optional<DiscoverResult>>
NetworkScanner::ping(const DiscoveryProbes& probes, std::string ip,
                     std::chrono::steady_clock::duration timeout) {
    auto address = IPv4::uint32(ip);
    if (!address || !probes.pingerAvailable()) {
        co_return std::nullopt;
    }
    auto reply = co_await probes.ping(*address, timeout);
    if (!reply) {
        co_return std::nullopt;
    }
    co_return DiscoverResult::echo(*reply);
}

asio::awaitable<Host> NetworkScanner::enrich(const DiscoveryProbes& probes, ScanProfile profile,
                                             std::string ip, DiscoverResult discovered,
                                             const DiscoveryProbes::Neighbours& neighbours) {
    Host host;
    host.ip = std::move(ip);
    host.status = Host::Status::alive;
    if (auto listed = neighbours.macByAddress.find(host.ip);
        listed != neighbours.macByAddress.end()) {
        host.mac = listed->second;
    }
    const VendorResolution vendor = probes.resolveVendor(host.mac);
    host.vendor = vendor.vendor;
    host.vendorStatus = (neighbours.error && !host.mac) ? VendorStatus::queryFailed : vendor.status;
    discovered.writeTo(host);

    // The reverse name and the NetBIOS names are looked up at once.
    using namespace asio::experimental::awaitable_operators;
    std::optional<std::string> hostname;
    std::optional<DiscoveryProbes::NetBIOSNames> netbios;
    try {
        if (includeNetBIOS(profile)) {
            std::tie(hostname, netbios) = co_await (
                probes.reverseName(host.ip, reverseLookupTimeout) && probes.netbiosNames(host.ip));
        } else {
            hostname = co_await probes.reverseName(host.ip, reverseLookupTimeout);
        }
    } catch (...) {
    }
    host.hostname = std::move(hostname);
    if (netbios) {
        host.netbiosName = std::move(netbios->computerName);
        host.workgroup = std::move(netbios->workgroup);
    }
    co_return host;
}

asio::awaitable<Host> NetworkScanner::refresh(std::string ip, ScanProfile profile) {
    static const DiscoveryProbes probes = systemProbes();
    co_return co_await refresh(probes, std::move(ip), profile);
}

asio::awaitable<Host> NetworkScanner::refresh(const DiscoveryProbes& probes, std::string ip,
                                              ScanProfile profile) {
    const std::optional<DiscoverResult> found =
        co_await discover(probes, ip, useTCPFallback(profile));
    if (!found) {
        Host silent;
        silent.ip = std::move(ip);
        silent.status = Host::Status::dead;
        co_return silent;
    }
    const auto table = co_await settledNeighbours(probes);
    const DiscoveryProbes::Neighbours neighbours = table ? *table : DiscoveryProbes::Neighbours{};
    co_return co_await enrich(probes, profile, std::move(ip), *found, neighbours);
}

asio::awaitable<std::optional<DiscoverResult>>
NetworkScanner::tcpFallback(const DiscoveryProbes& probes, std::string ip) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int> open = co_await probes.probePorts(
        std::move(ip), std::vector<int>(tcpFallbackPorts.begin(), tcpFallbackPorts.end()),
        tcpFallbackTimeoutMs);
    if (open.empty()) {
        co_return std::nullopt;
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    co_return DiscoverResult::connection(std::max(0.0, elapsed.count()));
}

} // namespace quarry
