#pragma once

#include <cstdint>

namespace quarry {

// One echo reply matched to its request: what the pinger hands to a sweep or a ping, and what a
// scan records of the host that answered (DiscoverResult::echo).
struct EchoReply {
    std::uint32_t address = 0; // the replying address, host order
    double rttMs = 0;
    int ttl = 64; // TTL of the reply's IP header

    bool operator==(const EchoReply&) const = default;
};

} // namespace quarry
