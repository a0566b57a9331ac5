#include "core/discovery/discovery_probes.h"

#include "core/discovery/network_scanner.h"
#include "core/probes/arp_lookup.h"
#include "core/probes/dns_resolver.h"
#include "core/probes/icmp_pinger.h"
#include "core/probes/netbios_resolver.h"
#include "core/probes/network_interface.h"
#include "core/probes/oui_lookup.h"
#include "core/probes/port_scanner.h"

#include <utility>

namespace quarry {

namespace {

asio::awaitable<DiscoveryProbes::SweepCounts>
sweepWithPinger(const std::vector<std::uint32_t>& addresses, DiscoveryProbes::ReplyCallback onReply,
                DiscoveryProbes::ProgressCallback onProgress) {
    ICMPPinger* pinger = ICMPPinger::shared();
    if (pinger == nullptr) {
        co_return DiscoveryProbes::SweepCounts{};
    }
    // The run's own pace: none, so the pinger's default for the list's size holds.
    const ICMPPinger::SweepReport report =
        co_await pinger->sweep(addresses, std::chrono::seconds(1), std::nullopt, std::move(onReply),
                               std::move(onProgress));
    co_return DiscoveryProbes::SweepCounts{report.sent, report.replies, report.rejected};
}

asio::awaitable<std::optional<EchoReply>> pingWithPinger(std::uint32_t address,
                                                         DiscoveryProbes::Duration timeout) {
    ICMPPinger* pinger = ICMPPinger::shared();
    if (pinger == nullptr) {
        co_return std::nullopt;
    }
    co_return co_await pinger->ping(address, timeout);
}

asio::awaitable<std::optional<DiscoveryProbes::NetBIOSNames>> netbiosOf(std::string ip) {
    auto result = co_await NetBIOSResolver::resolve(std::move(ip));
    if (!result) {
        co_return std::nullopt;
    }
    co_return DiscoveryProbes::NetBIOSNames{std::move(result->computerName),
                                            std::move(result->workgroup)};
}

// Every look-up of a full enrichment window runs at once: none waits for another to finish.
static_assert(NetworkScanner::enrichConcurrency <= DNSResolver::poolThreads);

} // namespace

DiscoveryProbes systemProbes() {
    DiscoveryProbes probes;
    probes.localRanges = [] { return NetworkInterface::localRanges(); };
    probes.ownAddresses = [] {
        const auto own = NetworkInterface::ownAddresses();
        return std::vector<std::string>(own.begin(), own.end());
    };
    probes.defaultGateway = [] { return NetworkInterface::defaultGateway(); };
    probes.hostName = [] { return LocalMachine::hostName(); };
    probes.machineModel = [] { return LocalMachine::model(); };
    probes.pingerAvailable = [] { return ICMPPinger::shared() != nullptr; };
    probes.sweep = sweepWithPinger;
    probes.ping = pingWithPinger;
    probes.readNeighbours = [](std::stop_token stop) {
        ARPLookup::Result result = ARPLookup::read(std::move(stop));
        return DiscoveryProbes::Neighbours{std::move(result.entries), std::move(result.error)};
    };
    probes.probePorts = [](std::string ip, std::vector<int> ports, int timeoutMs) {
        return PortScanner::probe(std::move(ip), std::move(ports), timeoutMs);
    };
    probes.reverseName = [](std::string ip, DiscoveryProbes::Duration timeout) {
        return DNSResolver::reverseLookup(std::move(ip), timeout);
    };
    probes.netbiosNames = netbiosOf;
    probes.resolveVendor = [](const std::optional<std::string>& mac) {
        return OUILookup::shared().resolve(mac ? std::optional<std::string_view>(*mac)
                                               : std::nullopt);
    };
    return probes;
}

} // namespace quarry
