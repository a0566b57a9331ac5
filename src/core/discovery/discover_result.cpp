#include "core/discovery/discover_result.h"

namespace quarry {

DiscoverResult DiscoverResult::echo(const EchoReply& reply) {
    DiscoverResult result;
    result.rttMs = reply.rttMs;
    result.ttl = reply.ttl;
    result.via = Host::Discovery::icmp;
    return result;
}

DiscoverResult DiscoverResult::neighbour() {
    DiscoverResult result;
    result.via = Host::Discovery::arp;
    return result;
}

DiscoverResult DiscoverResult::connection(double rttMs) {
    DiscoverResult result;
    result.rttMs = rttMs;
    result.via = Host::Discovery::tcp;
    return result;
}

void DiscoverResult::writeTo(Host& host) const {
    host.rttMs = rttMs;
    host.ttl = ttl;
    host.discoveredBy = via;
}

} // namespace quarry
