#pragma once

// Reverse DNS through the system resolver (hosts file, DNS PTR records, whatever the name
// service switch consults), with a time limit that holds even when the resolver hangs.

#include "core/async/awaitables.h"
#include "core/async/timeout.h"

#include <optional>
#include <string>

namespace quarry {

class DNSResolver {
public:
    // The name the system holds for the dotted-quad `ip`, exactly as the resolver returns it;
    // nothing when the text is not a dotted quad, no name exists, or `timeout` passes first.
    // The blocking look-up runs on a process-wide pool of threads ("quarrymap.dns"), so many
    // look-ups queue instead of each taking a thread. `timeout` counts from the moment a thread
    // takes the look-up, so time spent in the queue costs no name. A look-up that loses the race
    // finishes in the background and its answer is dropped; the resolver's own retries are cut
    // to about `timeout`, so it soon frees its thread. A caller that is cancelled gets nothing
    // at once, and its look-up is skipped if it still waits in the queue.
    static asio::awaitable<std::optional<std::string>>
    reverseLookup(std::string ip, async::Clock::duration timeout);

    // Threads in the look-up pool: as many as the discovery's enrichment keeps in flight, so
    // that a full window of look-ups runs at once.
    static constexpr int poolThreads = 32;
};

} // namespace quarry
