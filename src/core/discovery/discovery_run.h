#pragma once

#include "core/async/awaitables.h"
#include "core/discovery/discovery_probes.h"
#include "core/discovery/found_set.h"
#include "core/discovery/scan_event_queue.h"
#include "core/model/scan_profile.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quarry {

// One scan, from a list of address texts to `done`: the discovery stage (echo sweep, the
// neighbour table, this machine and the gateway), the TCP fallback and the dead addresses,
// then the enrichment of everything found.
//
// The run is one coroutine on a single-threaded io_context owned by the run's thread; the
// windowed stages are its children on the same context, so its own state needs no lock. Only
// the found set and the event queue are shared with the pinger's receive thread. A stop
// request is looked at in three checkpoints (after the sweep, after the sweep's summary, after
// the dead addresses) and between the children of the windowed stages; at a checkpoint the run
// emits `done` and ends. In between, the stop cancels what is running.
class DiscoveryRun {
public:
    DiscoveryRun(std::vector<std::string> addresses, ScanProfile profile, DiscoveryProbes probes,
                 ScanEventQueue& events, std::stop_token stop);

    // Runs to `done` on the calling thread.
    void execute();

private:
    asio::awaitable<void> run();
    asio::awaitable<DiscoveryProbes::SweepCounts> sweepStage(bool& pingerAvailable);
    void mergeNeighbours(const DiscoveryProbes::Neighbours& arp);
    void reportThisMachine();
    void reportGateway();
    asio::awaitable<void> tcpFallbackStage(bool pingerAvailable);
    void reportDead();
    asio::awaitable<void> enrichmentStage(const DiscoveryProbes::Neighbours& arp);
    asio::awaitable<void> enrichOne(const FoundSet::Entry& entry,
                                    const DiscoveryProbes::Neighbours& arp);

    // Records the address as found, unless a stage found it first, and sends its host.
    void report(std::uint32_t address, const DiscoverResult& answer,
                std::optional<std::string> mac = std::nullopt);
    bool inLocalRange(std::uint32_t address) const;
    bool stopped() const { return m_stop.stop_requested(); }
    void emit(ScanEvent event);
    void emitProgress(std::size_t scanned);
    void emitDone();

    std::vector<std::string> m_texts;
    ScanProfile m_profile;
    DiscoveryProbes m_probes;
    ScanEventQueue& m_events;
    std::stop_token m_stop;

    std::vector<std::uint32_t> m_addresses;
    std::vector<ScanRange> m_localRanges;
    std::vector<std::string> m_ownAddresses;
    std::size_t m_inRange = 0;
    FoundSet m_found;
};

} // namespace quarry
