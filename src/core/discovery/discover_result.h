#pragma once

#include "core/model/host.h"
#include "core/probes/echo_reply.h"

#include <optional>

namespace quarry {

// How one address answered: an echo reply carries both numbers, the neighbour table (or one of
// this machine's own addresses) neither, a TCP connection only the round-trip time. Made only
// through its three makers, and written into a host only by writeTo(), so that a scan's sweep,
// its fallback stages and a single host's refresh record an answer alike.
struct DiscoverResult {
    static DiscoverResult echo(const EchoReply& reply);
    static DiscoverResult neighbour();
    static DiscoverResult connection(double rttMs);

    // Records how the host answered: how it was found and the numbers that came with it.
    void writeTo(Host& host) const;

    std::optional<double> rttMs;
    std::optional<int> ttl;
    Host::Discovery via = Host::Discovery::icmp;

    friend bool operator==(const DiscoverResult&, const DiscoverResult&) = default;
};

} // namespace quarry
