#include "app/bonjour/mdns_querier.h"

#include "app/bonjour/dns_message.h"
#include "app/bonjour/mdns_cache.h"
#include "core/probes/received_datagram.h"

#include <asio.hpp>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <thread>

namespace quarry {

namespace {

using Clock = std::chrono::steady_clock;
using mdns::DnsName;
namespace rrtype = mdns::rrtype;

const asio::ip::udp::endpoint kGroup(asio::ip::make_address_v4("224.0.0.251"), 5353);
constexpr auto kTick = std::chrono::milliseconds(250);
constexpr auto kMaxQueryInterval = std::chrono::seconds(3600);
constexpr int kMaxPacketsPerWake = 64;

std::uint32_t toHost(const std::array<std::uint8_t, 4>& a) {
    return std::uint32_t{a[0]} << 24 | std::uint32_t{a[1]} << 16 | std::uint32_t{a[2]} << 8 | a[3];
}

std::string dottedQuad(const std::array<std::uint8_t, 4>& a) {
    return asio::ip::address_v4(a).to_string();
}

DnsName serviceName(const std::string& type, const std::string& domain) {
    DnsName name = DnsName::fromDotted(type);
    for (auto& label : DnsName::fromDotted(domain).labels) {
        if (!label.empty()) {
            name.labels.push_back(std::move(label));
        }
    }
    return name;
}

// The most recently heard of these records, or none.
const mdns::MdnsCache::Entry* newest(const std::vector<const mdns::MdnsCache::Entry*>& entries) {
    const mdns::MdnsCache::Entry* out = nullptr;
    for (const auto* entry : entries) {
        if (out == nullptr || entry->received > out->received) {
            out = entry;
        }
    }
    return out;
}

} // namespace

std::vector<LinkAddress> multicastLinkAddresses() {
    std::vector<LinkAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return out;
    }
    for (ifaddrs* ifa = list; ifa != nullptr; ifa = ifa->ifa_next) {
        if (ifa->ifa_addr == nullptr || ifa->ifa_addr->sa_family != AF_INET ||
            (ifa->ifa_flags & IFF_UP) == 0 || (ifa->ifa_flags & IFF_LOOPBACK) != 0 ||
            (ifa->ifa_flags & IFF_MULTICAST) == 0) {
            continue;
        }
        LinkAddress link;
        link.name = ifa->ifa_name;
        link.index = static_cast<int>(if_nametoindex(ifa->ifa_name));
        const auto* sin = reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr);
        std::memcpy(link.address.data(), &sin->sin_addr, 4);
        if (ifa->ifa_netmask != nullptr) {
            const auto* mask = reinterpret_cast<const sockaddr_in*>(ifa->ifa_netmask);
            link.prefixLength = __builtin_popcount(mask->sin_addr.s_addr);
        }
        if (link.index > 0) {
            out.push_back(std::move(link));
        }
    }
    freeifaddrs(list);
    return out;
}

struct MdnsQuerier::Engine {
    struct Resolve {
        BrowseResult instance;
        std::string type;
        std::function<void(std::optional<ResolvedEndpoint>)> done;
        bool cancelled = false;
        std::unique_ptr<asio::ip::tcp::socket> connection;
    };

    asio::io_context io;
    std::thread thread;
    asio::ip::udp::socket socket{io};
    asio::posix::stream_descriptor netlink{io};
    asio::steady_timer tick{io};
    mdns::MdnsCache cache;
    std::vector<std::string> types;
    Callbacks callbacks;
    std::vector<LinkAddress> links;
    std::set<int> joined;
    std::map<std::string, std::vector<BrowseResult>> delivered;
    std::uint64_t deliveredVersion = 0;
    bool deliveredOnce = false;
    Clock::time_point nextBrowseQuery;
    Clock::duration browseInterval = std::chrono::seconds(1);
    std::map<ResolveId, std::shared_ptr<Resolve>> resolves;
    std::atomic<ResolveId> nextResolveId{1};
    std::atomic<bool> bound{false};
    std::chrono::milliseconds resolveTimeout{3000};

    // The path monitor runs whether or not port 5353 can be had: a later change of the path is
    // when binding it is tried again.
    void open() {
        openNetlink();
        listen();
        onTick();
        reportPath();
    }

    // Binds port 5353 and joins the group on every link, unless that is done already.
    void listen() {
        if (bound) {
            return;
        }
        std::error_code ec;
        socket.open(asio::ip::udp::v4(), ec);
        if (ec) {
            refreshLinks();
            return;
        }
        socket.set_option(asio::socket_base::reuse_address(true), ec);
        const int one = 1;
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        ::setsockopt(socket.native_handle(), IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
        socket.set_option(asio::ip::multicast::hops(255), ec);
        socket.set_option(asio::ip::multicast::enable_loopback(true), ec);
        socket.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), kGroup.port()), ec);
        if (ec) {
            socket.close(ec);
            refreshLinks();
            return;
        }
        socket.non_blocking(true, ec);
        bound = true;
        joined.clear();
        refreshLinks();
        waitForDatagrams();
        nextBrowseQuery = Clock::now() + std::chrono::milliseconds(20);
        browseInterval = std::chrono::seconds(1);
    }

    void refreshLinks() {
        links = multicastLinkAddresses();
        if (!socket.is_open()) {
            return;
        }
        for (const auto& link : links) {
            if (joined.count(link.index) != 0) {
                continue;
            }
            ip_mreqn req{};
            req.imr_multiaddr.s_addr = htonl(toHost(kGroup.address().to_v4().to_bytes()));
            req.imr_ifindex = link.index;
            if (::setsockopt(socket.native_handle(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &req,
                             sizeof req) == 0 ||
                errno == EADDRINUSE) {
                joined.insert(link.index);
            }
        }
    }

    std::set<int> linkIndexes() const {
        std::set<int> out;
        for (const auto& link : links) {
            out.insert(link.index);
        }
        return out;
    }

    void send(const std::vector<mdns::DnsQuestion>& questions, int interfaceIndex) {
        if (questions.empty() || !socket.is_open()) {
            return;
        }
        const auto packet = mdns::buildQuery(questions);
        for (int index : linkIndexes()) {
            if (interfaceIndex > 0 && index != interfaceIndex) {
                continue;
            }
            ip_mreqn req{};
            req.imr_ifindex = index;
            ::setsockopt(socket.native_handle(), IPPROTO_IP, IP_MULTICAST_IF, &req, sizeof req);
            std::error_code ec;
            socket.send_to(asio::buffer(packet), kGroup, 0, ec);
            if (!ec) {
                const auto now = Clock::now();
                for (const auto& q : questions) {
                    cache.queried(index, q, {}, now);
                }
            }
        }
    }

    void waitForDatagrams() {
        socket.async_wait(asio::socket_base::wait_read, [this](std::error_code ec) {
            if (ec) {
                return;
            }
            for (int i = 0; i < kMaxPacketsPerWake && receiveOne(); ++i) {
            }
            deliverChanges();
            waitForDatagrams();
        });
    }

    // Reads one datagram; false when none is waiting.
    bool receiveOne() {
        std::array<std::uint8_t, mdns::kMaxMessageSize + 1> buffer;
        const auto datagram = ReceivedDatagram::receive(socket.native_handle(), buffer);
        if (!datagram) {
            return false;
        }
        if (datagram->truncated) {
            return true;
        }
        const int interfaceIndex = datagram->interfaceIndex.value_or(-1);
        const auto& sender = datagram->sender;
        if (!sender || sender->port != kGroup.port() ||
            !fromLocalLink(sender->address, interfaceIndex)) {
            return true;
        }
        handleDatagram(std::span<const std::uint8_t>(buffer.data(), datagram->size), interfaceIndex,
                       sender->address);
        return true;
    }

    // RFC 6762 section 11: only answers from a neighbour on the receiving link count.
    bool fromLocalLink(std::uint32_t source, int interfaceIndex) const {
        for (const auto& link : links) {
            if (link.index != interfaceIndex || link.prefixLength <= 0) {
                continue;
            }
            const std::uint32_t mask =
                link.prefixLength >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> link.prefixLength);
            if ((source & mask) == (toHost(link.address) & mask)) {
                return true;
            }
        }
        return false;
    }

    bool isOwnAddress(std::uint32_t address) const {
        return std::any_of(links.begin(), links.end(), [&](const LinkAddress& link) {
            return toHost(link.address) == address;
        });
    }

    void handleDatagram(std::span<const std::uint8_t> bytes, int interfaceIndex,
                        std::uint32_t source) {
        const auto msg = mdns::parseDnsMessage(bytes);
        // RFC 6762 section 18: other opcodes and non-zero response codes are ignored.
        if (!msg || msg->opcode != 0 || msg->rcode != 0) {
            return;
        }
        const auto now = Clock::now();
        if (!msg->isResponse) {
            // Another querier's question is a chance to see who still answers; ours were
            // counted when sent, and a truncated one has more known answers to come.
            if (!msg->truncated && !isOwnAddress(source)) {
                for (const auto& question : msg->questions) {
                    cache.queried(interfaceIndex, question, msg->records, now);
                }
            }
            return;
        }
        for (const auto& record : msg->records) {
            cache.add(interfaceIndex, source, record, now);
        }
    }

    std::vector<BrowseResult> resultsOf(const std::string& type) const {
        const DnsName ptrName = serviceName(type, "local.");
        std::vector<BrowseResult> out;
        for (const auto* entry : cache.find(ptrName, rrtype::PTR)) {
            const auto& target = std::get<DnsName>(entry->record.data);
            if (target.labels.size() != ptrName.labels.size() + 1 ||
                !DnsName{{target.labels.begin() + 1, target.labels.end()}}.sameAs(ptrName)) {
                continue;
            }
            BrowseResult result{target.labels.front(), "local.", entry->interfaceIndex, {}, {}};
            if (const auto* txt = newest(cache.find(target, rrtype::TXT, entry->interfaceIndex))) {
                result.txt = TxtRecord::fromStrings(std::get<mdns::TxtStrings>(txt->record.data));
            }
            for (const auto* srv : cache.find(target, rrtype::SRV, entry->interfaceIndex)) {
                const auto& data = std::get<mdns::SrvData>(srv->record.data);
                for (const auto* a : cache.find(data.target, rrtype::A, entry->interfaceIndex)) {
                    result.endpoints.push_back(
                        {dottedQuad(std::get<mdns::Ipv4Bytes>(a->record.data)), data.port});
                }
            }
            const bool seen = std::any_of(out.begin(), out.end(), [&](const BrowseResult& r) {
                return r.instance == result.instance && r.interfaceIndex == result.interfaceIndex;
            });
            if (!seen) {
                out.push_back(std::move(result));
            }
        }
        return out;
    }

    void deliverChanges() {
        if (deliveredOnce && cache.version() == deliveredVersion) {
            return;
        }
        deliveredOnce = true;
        deliveredVersion = cache.version();
        for (const auto& type : types) {
            auto results = resultsOf(type);
            auto& last = delivered[type];
            if (results != last) {
                last = results;
                if (callbacks.results) {
                    callbacks.results(type, std::move(results));
                }
            }
        }
    }

    void onTick() {
        const auto now = Clock::now();
        cache.expire(now);
        std::vector<mdns::DnsQuestion> questions;
        if (now >= nextBrowseQuery) {
            for (const auto& type : types) {
                questions.push_back({serviceName(type, "local."), rrtype::PTR, false});
            }
            nextBrowseQuery = now + browseInterval;
            browseInterval = std::min<Clock::duration>(browseInterval * 2, kMaxQueryInterval);
        }
        std::set<std::pair<std::string, std::uint16_t>> asked;
        for (const auto& q : questions) {
            asked.insert({q.name.key(), q.type});
        }
        for (auto& [name, type] : cache.refreshDue(now)) {
            if (asked.insert({name.key(), type}).second) {
                questions.push_back({std::move(name), type, false});
            }
        }
        // Keep each query well inside one datagram.
        for (std::size_t i = 0; i < questions.size(); i += 32) {
            send({questions.begin() + static_cast<std::ptrdiff_t>(i),
                  questions.begin() +
                      static_cast<std::ptrdiff_t>(std::min(i + 32, questions.size()))},
                 0);
        }
        deliverChanges();
        tick.expires_after(kTick);
        tick.async_wait([this](std::error_code ec) {
            if (!ec) {
                onTick();
            }
        });
    }

    void openNetlink() {
        const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        if (fd < 0) {
            return;
        }
        sockaddr_nl addr{};
        addr.nl_family = AF_NETLINK;
        addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return;
        }
        std::error_code ec;
        netlink.assign(fd, ec);
        if (ec) {
            ::close(fd);
            return;
        }
        waitForNetlink();
    }

    void waitForNetlink() {
        netlink.async_wait(asio::posix::descriptor_base::wait_read, [this](std::error_code ec) {
            if (ec) {
                return;
            }
            std::array<char, 8192> buffer;
            while (::recv(netlink.native_handle(), buffer.data(), buffer.size(), MSG_DONTWAIT) >
                   0) {
            }
            refreshLinks();
            listen();
            reportPath();
            waitForNetlink();
        });
    }

    void reportPath() {
        if (callbacks.pathChanged) {
            callbacks.pathChanged(links.empty() ? "unsatisfied" : "satisfied");
        }
    }

    // Finds the instance's SRV target and an IPv4 address of it, asking the link for what the
    // cache lacks, then reaches the service there.
    asio::awaitable<void> runResolve(ResolveId id, std::shared_ptr<Resolve> r) {
        const auto deadline = Clock::now() + resolveTimeout;
        DnsName instanceName = serviceName(r->type, r->instance.domain);
        instanceName.labels.insert(instanceName.labels.begin(), r->instance.instance);
        const int ifindex = r->instance.interfaceIndex;
        std::optional<mdns::SrvData> srv;
        std::optional<mdns::Ipv4Bytes> ip;
        std::optional<Clock::time_point> lastQuery;
        asio::steady_timer wait(io);
        while (!r->cancelled && Clock::now() < deadline) {
            srv.reset();
            // The newest records: a device that moved still has its old ones for a second.
            if (const auto* srvEntry = newest(cache.find(instanceName, rrtype::SRV, ifindex))) {
                srv = std::get<mdns::SrvData>(srvEntry->record.data);
                if (const auto* a = newest(cache.find(srv->target, rrtype::A, ifindex))) {
                    ip = std::get<mdns::Ipv4Bytes>(a->record.data);
                    break;
                }
            }
            if (!lastQuery || Clock::now() - *lastQuery >= std::chrono::seconds(1)) {
                std::vector<mdns::DnsQuestion> questions;
                if (srv) {
                    questions.push_back({srv->target, rrtype::A, false});
                } else {
                    questions.push_back({instanceName, rrtype::SRV, false});
                    questions.push_back({instanceName, rrtype::TXT, false});
                }
                send(questions, ifindex);
                lastQuery = Clock::now();
            }
            wait.expires_after(std::chrono::milliseconds(50));
            std::error_code ec;
            co_await wait.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        }
        if (r->cancelled) {
            resolves.erase(id);
            co_return;
        }
        std::optional<ResolvedEndpoint> result;
        if (ip && srv) {
            if (r->type.ends_with("._udp")) {
                result = ResolvedEndpoint{dottedQuad(*ip), srv->port};
            } else {
                result = co_await connect(
                    r, asio::ip::tcp::endpoint(asio::ip::address_v4(*ip), srv->port), deadline);
            }
        }
        resolves.erase(id);
        if (!r->cancelled && r->done) {
            r->done(result);
        }
    }

    asio::awaitable<std::optional<ResolvedEndpoint>> connect(std::shared_ptr<Resolve> r,
                                                             asio::ip::tcp::endpoint target,
                                                             Clock::time_point deadline) {
        r->connection = std::make_unique<asio::ip::tcp::socket>(io);
        auto* connection = r->connection.get();
        asio::steady_timer timer(io, deadline);
        timer.async_wait([connection](std::error_code ec) {
            if (!ec) {
                std::error_code ignored;
                connection->close(ignored);
            }
        });
        std::error_code ec;
        co_await connection->async_connect(target, asio::redirect_error(asio::use_awaitable, ec));
        timer.cancel();
        std::optional<ResolvedEndpoint> out;
        if (!ec && connection->is_open()) {
            const auto peer = connection->remote_endpoint(ec);
            if (!ec && peer.address().is_v4()) {
                out = ResolvedEndpoint{peer.address().to_v4().to_string(), peer.port()};
            }
        }
        std::error_code ignored;
        connection->close(ignored);
        co_return out;
    }

    void shutdown() {
        std::error_code ec;
        tick.cancel();
        socket.close(ec);
        netlink.close(ec);
        for (auto& [id, r] : resolves) {
            r->cancelled = true;
            if (r->connection) {
                r->connection->close(ec);
            }
        }
        io.stop();
    }
};

MdnsQuerier::MdnsQuerier(std::chrono::milliseconds resolveTimeout)
    : m_resolveTimeout(resolveTimeout) {}

MdnsQuerier::~MdnsQuerier() {
    stop();
}

void MdnsQuerier::start(const std::vector<std::string>& types, Callbacks callbacks) {
    if (m_engine) {
        return;
    }
    m_engine = std::make_shared<Engine>();
    Engine* engine = m_engine.get();
    engine->types = types;
    engine->callbacks = std::move(callbacks);
    engine->resolveTimeout = m_resolveTimeout;
    asio::post(engine->io, [engine] { engine->open(); });
    engine->thread = std::thread([engine] {
        pthread_setname_np(pthread_self(), "quarrymap.mdns");
        auto work = asio::make_work_guard(engine->io);
        engine->io.run();
    });
}

void MdnsQuerier::stop() {
    if (!m_engine) {
        return;
    }
    Engine* engine = m_engine.get();
    asio::post(engine->io, [engine] { engine->shutdown(); });
    engine->thread.join();
    m_engine.reset();
}

BonjourBackend::ResolveId
MdnsQuerier::resolve(const BrowseResult& instance, const std::string& type,
                     std::function<void(std::optional<ResolvedEndpoint>)> done) {
    if (!m_engine) {
        return 0;
    }
    Engine* engine = m_engine.get();
    const ResolveId id = engine->nextResolveId++;
    auto r = std::make_shared<Engine::Resolve>();
    r->instance = instance;
    r->type = type;
    r->done = std::move(done);
    asio::post(engine->io, [engine, id, r] {
        engine->resolves[id] = r;
        asio::co_spawn(engine->io, engine->runResolve(id, r), asio::detached);
    });
    return id;
}

void MdnsQuerier::cancelResolve(ResolveId id) {
    if (!m_engine) {
        return;
    }
    Engine* engine = m_engine.get();
    asio::post(engine->io, [engine, id] {
        const auto it = engine->resolves.find(id);
        if (it == engine->resolves.end()) {
            return;
        }
        it->second->cancelled = true;
        if (it->second->connection) {
            std::error_code ec;
            it->second->connection->close(ec);
        }
    });
}

bool MdnsQuerier::listening() const {
    return m_engine && m_engine->bound;
}

} // namespace quarry
