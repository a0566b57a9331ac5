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
    // The blocking look-up runs on a small process-wide pool of threads ("quarrymap.dns"), so
    // many look-ups queue instead of each taking a thread; one that loses the race finishes
    // in the background and its answer is dropped (a queued one is then skipped).
    static asio::awaitable<std::optional<std::string>>
    reverseLookup(std::string ip, async::Clock::duration timeout);

    // Threads in the look-up pool.
    static constexpr int poolThreads = 16;
};

} // namespace quarry
