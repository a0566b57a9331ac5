#pragma once

#include "core/model/host.h"

#include <cstddef>
#include <optional>

namespace quarry {

// How one address answered: an echo reply carries both numbers, the ARP table (or one of this
// machine's own addresses) neither, a TCP connection only the round-trip time.
struct DiscoverResult {
    std::optional<double> rttMs;
    std::optional<int> ttl;
    Host::Discovery via = Host::Discovery::icmp;

    friend bool operator==(const DiscoverResult&, const DiscoverResult&) = default;
};

struct DiscoverResultHash {
    std::size_t operator()(const DiscoverResult& result) const;
};

} // namespace quarry
