#include "core/discovery/discovery_run.h"

#include "core/async/stop_bridge.h"
#include "core/async/windowed.h"
#include "core/discovery/network_scanner.h"
#include "core/discovery/progress_throttle.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

namespace quarry {

namespace {

// The sweep's counts are passed on at most this often: ten a second is as fast as a count can be
// read, the window's progress fill glides between them, and every count costs the window a
// wake-up and a new layout of its status line.
constexpr auto kSweepProgressInterval = std::chrono::milliseconds(100);

// Silent addresses are sent in events of this many: small enough that a consumer that takes its
// events a few milliseconds at a time handles one within that time.
constexpr std::size_t kUnansweredPerEvent = 1024;

// A record of an address that answered, with a fresh identity and only what one stage learnt.
Host partialHost(std::uint32_t address) {
    Host host;
    host.ip = IPv4::string(address);
    host.status = Host::Status::alive;
    return host;
}

} // namespace

DiscoveryRun::DiscoveryRun(std::vector<std::string> addresses, ScanProfile profile,
                           DiscoveryProbes probes, ScanEventQueue& events, std::stop_token stop)
    : m_texts(std::move(addresses)), m_profile(profile), m_probes(std::move(probes)),
      m_events(events), m_stop(std::move(stop)) {}

void DiscoveryRun::execute() {
    asio::io_context io(1);
    async::StopBridge bridge(io.get_executor());
    asio::co_spawn(io, async::quietCancellation(run()),
                   asio::bind_cancellation_slot(bridge.slot(), [this](std::exception_ptr failure) {
                       // The stages catch what their probes throw; anything else is a bug,
                       // yet the consumer still gets its last event.
                       if (failure) {
                           emitDone();
                       }
                   }));
    bridge.watch(m_stop);
    io.run();
}

asio::awaitable<void> DiscoveryRun::run() {
    emit(PhaseEvent{ScanPhase::discovery});
    emitProgress(0);

    m_addresses.reserve(m_texts.size());
    for (const auto& text : m_texts) {
        if (auto address = IPv4::uint32(text)) {
            m_addresses.push_back(*address);
        }
    }
    m_localRanges = m_probes.localRanges();
    m_ownAddresses = m_probes.ownAddresses();

    bool pingerAvailable = false;
    const DiscoveryProbes::SweepCounts report = co_await sweepStage(pingerAvailable);
    if (stopped()) {
        co_return emitDone();
    }

    const DiscoveryProbes::Neighbours arp = m_probes.readNeighbours(m_stop);
    if (arp.error) {
        emit(WarningEvent{ScanWarning::arpFailed(*arp.error)});
    }
    mergeNeighbours(arp);
    reportThisMachine();
    reportGateway();

    emit(SweepEvent{report.sent, report.replies, report.rejected,
                    static_cast<int>(arp.macByAddress.size())});
    if (m_inRange > 0 && report.replies == 0 && report.rejected > 0 && !stopped()) {
        emit(WarningEvent{ScanWarning::localNetworkDenied()});
    }
    if (!arp.error && arp.macByAddress.empty() && m_inRange > 0 && m_found.size() > 0) {
        emit(WarningEvent{ScanWarning::arpEmpty()});
    }
    if (stopped()) {
        co_return emitDone();
    }

    if (useTCPFallback(m_profile)) {
        co_await tcpFallbackStage(pingerAvailable);
    }
    reportDead();
    emitProgress(m_texts.size());
    if (stopped()) {
        co_return emitDone();
    }

    emit(PhaseEvent{ScanPhase::enrichment});
    co_await enrichmentStage(arp);
    emitDone();
}

asio::awaitable<DiscoveryProbes::SweepCounts> DiscoveryRun::sweepStage(bool& pingerAvailable) {
    pingerAvailable = m_probes.pingerAvailable();
    if (!pingerAvailable) {
        emit(WarningEvent{ScanWarning::icmpUnavailable()});
        co_return DiscoveryProbes::SweepCounts{};
    }
    // Runs on the pinger's receive thread: touches only the found set and the queue.
    auto onReply = [this](const EchoReply& reply) {
        report(reply.address, DiscoverResult::echo(reply));
    };
    ProgressThrottle throttle(kSweepProgressInterval);
    auto onProgress = [this, &throttle](int handled) {
        if (const auto passed = throttle.offer(handled, ProgressThrottle::Clock::now())) {
            emitProgress(static_cast<std::size_t>(*passed));
        }
    };
    DiscoveryProbes::SweepCounts counts;
    try {
        counts = co_await m_probes.sweep(m_addresses, onReply, onProgress);
    } catch (...) {
        counts = {};
    }
    if (const auto last = throttle.flush()) {
        emitProgress(static_cast<std::size_t>(*last));
    }
    co_return counts;
}

void DiscoveryRun::mergeNeighbours(const DiscoveryProbes::Neighbours& arp) {
    const std::unordered_set<std::string> own(m_ownAddresses.begin(), m_ownAddresses.end());
    for (std::uint32_t address : m_addresses) {
        if (!inLocalRange(address)) {
            continue;
        }
        ++m_inRange;
        if (m_found.contains(address)) {
            continue;
        }
        std::string text = IPv4::string(address);
        auto entry = arp.macByAddress.find(text);
        if (entry == arp.macByAddress.end() && !own.contains(text)) {
            continue;
        }
        std::optional<std::string> mac;
        if (entry != arp.macByAddress.end()) {
            mac = entry->second;
        }
        report(address, DiscoverResult::neighbour(), std::move(mac));
    }
}

void DiscoveryRun::report(std::uint32_t address, const DiscoverResult& answer,
                          std::optional<std::string> mac) {
    if (!m_found.insert(address, answer)) {
        return;
    }
    Host host = partialHost(address);
    answer.writeTo(host);
    host.mac = std::move(mac);
    emit(HostEvent{std::move(host)});
}

void DiscoveryRun::reportThisMachine() {
    for (const auto& text : m_ownAddresses) {
        auto address = IPv4::uint32(text);
        if (!address || !m_found.contains(*address)) {
            continue;
        }
        Host host = partialHost(*address);
        host.hostname = m_probes.hostName();
        host.model = m_probes.machineModel();
        host.role = Host::Role::thisMac;
        emit(HostEvent{std::move(host)});
    }
}

void DiscoveryRun::reportGateway() {
    auto gateway = m_probes.defaultGateway();
    auto address = gateway ? IPv4::uint32(*gateway) : std::nullopt;
    if (!address || !m_found.contains(*address)) {
        return;
    }
    Host host = partialHost(*address);
    host.role = Host::Role::gateway;
    emit(HostEvent{std::move(host)});
}

asio::awaitable<void> DiscoveryRun::tcpFallbackStage(bool pingerAvailable) {
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t address : m_addresses) {
        if (!m_found.contains(address) && (!pingerAvailable || !inLocalRange(address))) {
            candidates.push_back(address);
        }
    }
    if (candidates.empty()) {
        co_return;
    }
    const std::size_t settled = m_texts.size() - candidates.size();
    emitProgress(settled);

    std::size_t completed = 0;
    auto probeOne = [&](std::size_t index) -> asio::awaitable<void> {
        const std::uint32_t address = candidates[index];
        std::optional<DiscoverResult> result =
            co_await NetworkScanner::tcpFallback(m_probes, IPv4::string(address));
        if (stopped()) {
            co_return; // the stage no longer takes results
        }
        ++completed;
        if (completed % 8 == 0) {
            emitProgress(settled + completed);
        }
        if (result) {
            report(address, *result);
        }
    };
    co_await async::forEachWindowed(candidates.size(), NetworkScanner::tcpFallbackConcurrency,
                                    probeOne);
}

void DiscoveryRun::reportDead() {
    UnansweredEvent unanswered;
    for (std::uint32_t address : m_addresses) {
        if (m_found.contains(address)) {
            continue;
        }
        unanswered.addresses.push_back(address);
        if (unanswered.addresses.size() == kUnansweredPerEvent) {
            emit(std::exchange(unanswered, {}));
        }
    }
    if (!unanswered.addresses.empty()) {
        emit(std::move(unanswered));
    }
}

asio::awaitable<void> DiscoveryRun::enrichmentStage(const DiscoveryProbes::Neighbours& arp) {
    const std::vector<FoundSet::Entry> found = m_found.snapshot();
    co_await async::forEachWindowed(
        found.size(), NetworkScanner::enrichConcurrency,
        [&](std::size_t index) { return enrichOne(found[index], arp); });
}

asio::awaitable<void> DiscoveryRun::enrichOne(const FoundSet::Entry& entry,
                                              const DiscoveryProbes::Neighbours& arp) {
    const auto& [address, discovered] = entry;
    Host host = co_await NetworkScanner::enrich(m_probes, m_profile, IPv4::string(address),
                                                discovered, arp);
    if (stopped()) {
        co_return; // the records of a cancelled stage are dropped
    }
    emit(HostEvent{std::move(host)});
}

bool DiscoveryRun::inLocalRange(std::uint32_t address) const {
    return std::any_of(m_localRanges.begin(), m_localRanges.end(),
                       [address](const ScanRange& range) { return range.contains(address); });
}

void DiscoveryRun::emit(ScanEvent event) {
    m_events.push(std::move(event));
}

void DiscoveryRun::emitProgress(std::size_t scanned) {
    emit(ProgressEvent{static_cast<int>(scanned), static_cast<int>(m_texts.size())});
}

void DiscoveryRun::emitDone() {
    emit(DoneEvent{});
    m_events.finish();
}

} // namespace quarry
