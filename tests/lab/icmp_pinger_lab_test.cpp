#include "core/probes/icmp_pinger.h"

#include "core/async/stop_bridge.h"
#include "lab/lab_env.h"

#include <arpa/inet.h>
#include <sched.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quarry {
namespace {

using namespace std::chrono_literals;

std::uint32_t addressOf(std::string_view text) {
    in_addr a{};
    inet_pton(AF_INET, std::string(text).c_str(), &a);
    return ntohl(a.s_addr);
}

std::vector<std::uint32_t> subnet(std::string_view prefix, int first, int last) {
    std::vector<std::uint32_t> out;
    for (int i = first; i <= last; ++i)
        out.push_back(addressOf(std::string(prefix) + std::to_string(i)));
    return out;
}

// Every reply a sweep reported, per address.
struct Replies {
    std::mutex lock;
    std::multimap<std::uint32_t, ICMPPinger::Reply> byAddress;

    ICMPPinger::ReplyCallback callback() {
        return [this](const ICMPPinger::Reply& reply) {
            std::lock_guard guard(lock);
            byAddress.emplace(reply.address, reply);
        };
    }
};

// The expected live set of 10.77.1.0/24: the peers, and the scanner itself.
std::map<std::uint32_t, int> expectedLocalTtls() {
    std::map<std::uint32_t, int> expected{{addressOf(lab::kScanner), 64}};
    for (const lab::Peer& peer : lab::localPingablePeers())
        expected[addressOf(peer.address)] = peer.ttl;
    return expected;
}

void expectExactlyTheLivePeers(const Replies& replies) {
    const auto expected = expectedLocalTtls();
    std::map<std::uint32_t, int> seen;
    for (const auto& [address, reply] : replies.byAddress) {
        EXPECT_EQ(replies.byAddress.count(address), 1u) << "duplicate reply from " << address;
        EXPECT_GT(reply.rttMs, 0.0);
        EXPECT_LT(reply.rttMs, 500.0);
        seen[address] = reply.ttl;
    }
    EXPECT_EQ(seen, expected);
}

TEST(ICMPPingerLab, SweepOfTheSubnetFindsExactlyTheLivePeersWithTheirTtl) {
    QUARRY_REQUIRE_LAB();
    ASSERT_NE(ICMPPinger::shared(), nullptr);
    Replies replies;
    const auto report = async::runSync(ICMPPinger::shared()->sweep(
        subnet("10.77.1.", 1, 254), 1s, std::nullopt, replies.callback()));
    expectExactlyTheLivePeers(replies);
    EXPECT_EQ(report.sent, 254);
    EXPECT_EQ(report.rejected + report.failed, 0);
    EXPECT_EQ(report.replies, static_cast<int>(expectedLocalTtls().size()));
}

TEST(ICMPPingerLab, LateRepliesAreDroppedAndNeverTakenForAnother) {
    QUARRY_REQUIRE_LAB();
    ICMPPinger& pinger = *ICMPPinger::shared();
    Replies replies;
    const auto report =
        async::runSync(pinger.sweep({addressOf(lab::kLate)}, 300ms, 200, replies.callback()));
    EXPECT_EQ(report, (ICMPPinger::SweepReport{1, 0, 0, 0}));
    // The sweep's reply comes while this ping waits: it matches nothing and the ping gets its
    // own, 1.5 s after its own request.
    const auto reply = async::runSync(pinger.ping(addressOf(lab::kLate), 3s));
    ASSERT_TRUE(reply);
    EXPECT_GE(reply->rttMs, 1400.0);
    EXPECT_TRUE(replies.byAddress.empty());
}

TEST(ICMPPingerLab, RoutedSubnetAnswersThroughTheRouter) {
    QUARRY_REQUIRE_LAB();
    Replies replies;
    async::runSync(
        ICMPPinger::shared()->sweep(subnet("10.77.2.", 1, 20), 500ms, 200, replies.callback()));
    // The router's far side answers; the routed peer drops ping.
    ASSERT_EQ(replies.byAddress.size(), 1u);
    EXPECT_EQ(replies.byAddress.begin()->first, addressOf(lab::kRouterFar));
}

TEST(ICMPPingerLab, SendsRefusedByTheKernelCountAsRejected) {
    QUARRY_REQUIRE_LAB();
    ASSERT_EQ(std::system("ip route replace unreachable 10.99.0.0/16"), 0);
    Replies replies;
    const auto report = async::runSync(ICMPPinger::shared()->sweep(
        {addressOf("10.99.0.1"), addressOf("10.77.1.255"), addressOf(lab::kHost1)}, 500ms, 200,
        replies.callback()));
    std::system("ip route del unreachable 10.99.0.0/16");
    // No route (EHOSTUNREACH) and a broadcast address without SO_BROADCAST (EACCES).
    EXPECT_EQ(report, (ICMPPinger::SweepReport{1, 2, 0, 1}));
}

TEST(ICMPPingerLab, TwoSweepsAndSinglePingsAtOnceKeepTheirRepliesApart) {
    QUARRY_REQUIRE_LAB();
    ICMPPinger& pinger = *ICMPPinger::shared();
    asio::io_context io;
    Replies first;
    Replies second;
    std::optional<ICMPPinger::Reply> host1;
    std::optional<ICMPPinger::Reply> ttl255;
    std::optional<ICMPPinger::Reply> quiet{ICMPPinger::Reply{}};
    const auto addresses = subnet("10.77.1.", 1, 254);
    asio::co_spawn(io, pinger.sweep(addresses, 1s, 1000, first.callback()), asio::detached);
    asio::co_spawn(io, pinger.sweep(addresses, 1s, 700, second.callback()), asio::detached);
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            host1 = co_await pinger.ping(addressOf(lab::kHost1), 1s);
            ttl255 = co_await pinger.ping(addressOf(lab::kTtl255), 1s);
            quiet = co_await pinger.ping(addressOf(lab::kQuiet), 300ms);
        },
        asio::detached);
    io.run();
    expectExactlyTheLivePeers(first);
    expectExactlyTheLivePeers(second);
    ASSERT_TRUE(host1);
    EXPECT_EQ(host1->address, addressOf(lab::kHost1));
    ASSERT_TRUE(ttl255);
    EXPECT_EQ(ttl255->ttl, 255);
    EXPECT_FALSE(quiet);
}

TEST(ICMPPingerLab, WithoutPingGroupRangeThereIsNoSharedPinger) {
    QUARRY_REQUIRE_LAB();
    // A fresh namespace starts with net.ipv4.ping_group_range "1 0": nobody may open the socket.
    EXPECT_EXIT(
        {
            if (unshare(CLONE_NEWNET) != 0)
                std::_Exit(3);
            const bool absent = ICMPPinger::shared() == nullptr;
            const auto error = ICMPPinger::sharedError();
            std::_Exit(absent && error && error->code == EACCES ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace quarry
