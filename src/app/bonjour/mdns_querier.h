#pragma once

#include "app/bonjour/bonjour_backend.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarry {

// An IPv4 address of a multicast-capable link, as the querier listens on it.
struct LinkAddress {
    std::string name;
    int index = 0;
    std::array<std::uint8_t, 4> address{};
    int prefixLength = 0;
};

// The up, multicast-capable, non-loopback IPv4 addresses of this machine.
std::vector<LinkAddress> multicastLinkAddresses();

// Our own DNS-SD querier over multicast DNS (RFC 6762, RFC 6763): one UDP socket on port 5353
// joined to 224.0.0.251 on every multicast link, continuous PTR queries for the browsed types
// (1 s, doubling up to an hour, plus refreshes at 80 % and 90 % of a record's TTL), a bounded
// record cache that also drops records which stop answering the queries seen for them, and an
// rtnetlink listener for link, address and route changes. Only datagrams from port 5353 whose
// source lies in a subnet of the receiving link are heard. When port 5353 cannot be bound, the
// path is still watched and binding is tried again at each change. Everything runs on one engine
// thread; callbacks are made there.
class MdnsQuerier final : public BonjourBackend {
public:
    explicit MdnsQuerier(std::chrono::milliseconds resolveTimeout = std::chrono::seconds(3));
    ~MdnsQuerier() override;

    void start(const std::vector<std::string>& types, Callbacks callbacks) override;
    void stop() override;
    ResolveId resolve(const BrowseResult& instance, const std::string& type,
                      std::function<void(std::optional<ResolvedEndpoint>)> done) override;
    void cancelResolve(ResolveId id) override;

    // False while port 5353 cannot be bound (then nothing is heard).
    bool listening() const;

private:
    struct Engine;
    std::shared_ptr<Engine> m_engine;
    std::chrono::milliseconds m_resolveTimeout;
};

} // namespace quarry
