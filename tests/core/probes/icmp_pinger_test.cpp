#include "core/probes/icmp_pinger.h"

#include "core/async/stop_bridge.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <vector>

// Loopback only: every address of 127.0.0.0/8 is this machine's own.
namespace quarry {
namespace {

using namespace std::chrono_literals;
constexpr std::uint32_t kLoopback = 0x7F000001;

#define REQUIRE_PINGER()                                                                           \
    do {                                                                                           \
        if (!ICMPPinger::shared())                                                                 \
            GTEST_SKIP() << "no ICMP datagram socket: "                                            \
                         << ICMPPinger::sharedError()->description()                               \
                         << " (net.ipv4.ping_group_range)";                                        \
    } while (false)

struct Collected {
    std::mutex lock;
    std::vector<ICMPPinger::Reply> replies;
    std::vector<int> progress;
};

ICMPPinger::SweepReport sweepOf(std::vector<std::uint32_t> addresses, Collected& out,
                                std::optional<std::uint32_t> pace = 100,
                                std::chrono::milliseconds replyTimeout = 200ms) {
    return async::runSync(ICMPPinger::shared()->sweep(
        std::move(addresses), replyTimeout, pace,
        [&out](const ICMPPinger::Reply& reply) {
            std::lock_guard guard(out.lock);
            out.replies.push_back(reply);
        },
        [&out](int handled) { out.progress.push_back(handled); }));
}

TEST(ICMPPinger, PaceFollowsTheListLength) {
    EXPECT_EQ(ICMPPinger::paceFor(1), 1500u);
    EXPECT_EQ(ICMPPinger::paceFor(1024), 1500u);
    EXPECT_EQ(ICMPPinger::paceFor(1025), 1463u);
    EXPECT_EQ(ICMPPinger::paceFor(2000), 750u);
    EXPECT_EQ(ICMPPinger::paceFor(5000), 300u);
    EXPECT_EQ(ICMPPinger::paceFor(65536), 300u);
}

TEST(ICMPPinger, EmptySweepReturnsAtOnceWithoutCallbacks) {
    REQUIRE_PINGER();
    Collected out;
    constexpr auto timeout = 5s;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(sweepOf({}, out, std::nullopt, timeout), ICMPPinger::SweepReport{});
    EXPECT_LT(std::chrono::steady_clock::now() - started, timeout);
    EXPECT_TRUE(out.progress.empty());
}

TEST(ICMPPinger, SingleLoopbackPingHasTtl64) {
    REQUIRE_PINGER();
    // The answer ends the wait; the time-out is only a bound, wide enough for a loaded machine
    // (1 s once passed without the answer read, with eight sanitised tests running).
    constexpr auto timeout = 10s;
    const auto reply = async::runSync(ICMPPinger::shared()->ping(kLoopback, timeout));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->address, kLoopback);
    EXPECT_EQ(reply->ttl, 64);
    EXPECT_GE(reply->rttMs, 0.0);
    const double timeoutMs = std::chrono::duration<double, std::milli>(timeout).count();
    EXPECT_LT(reply->rttMs, timeoutMs) << "within the time-out, in milliseconds";
}

TEST(ICMPPinger, SweepReportsEachReplyOnceAndProgressEvery16) {
    REQUIRE_PINGER();
    for (auto [count, progress] :
         {std::pair{32, std::vector<int>{16, 32, 32}}, std::pair{20, std::vector<int>{16, 20}}}) {
        std::vector<std::uint32_t> addresses;
        for (int i = 1; i <= count; ++i)
            addresses.push_back(kLoopback - 1 + static_cast<std::uint32_t>(i));
        Collected out;
        const auto report = sweepOf(addresses, out);
        EXPECT_EQ(report, (ICMPPinger::SweepReport{count, 0, 0, count}));
        EXPECT_EQ(out.progress, progress);
        std::set<std::uint32_t> seen;
        for (const auto& reply : out.replies)
            seen.insert(reply.address);
        EXPECT_EQ(seen, std::set<std::uint32_t>(addresses.begin(), addresses.end()));
        EXPECT_EQ(out.replies.size(), addresses.size());
    }
}

TEST(ICMPPinger, PaceOfZeroSweepsAtTheFastestPace) {
    REQUIRE_PINGER();
    Collected out;
    const std::vector<std::uint32_t> addresses(20, kLoopback);
    EXPECT_EQ(sweepOf(addresses, out, 0).sent, 20);
}

TEST(ICMPPinger, SendsWithoutARouteCountAsRejected) {
    REQUIRE_PINGER();
    // The test namespace has loopback only: the kernel refuses the send (ENETUNREACH) and nothing
    // leaves. Skipped where a default route exists.
    if (async::runSync(ICMPPinger::shared()->ping(0x0A630001, 10ms)))
        GTEST_SKIP() << "10.99.0.1 answered: not an isolated namespace";
    Collected out;
    const auto report = sweepOf({0x0A630001, kLoopback}, out);
    if (report.rejected == 0)
        GTEST_SKIP() << "a route to 10.99.0.1 exists here";
    EXPECT_EQ(report, (ICMPPinger::SweepReport{1, 1, 0, 1}));
}

TEST(ICMPPinger, PingWhoseSendIsRefusedReturnsNothingAtOnce) {
    REQUIRE_PINGER();
    constexpr auto timeout = 5s;
    const auto started = std::chrono::steady_clock::now();
    const auto reply = async::runSync(ICMPPinger::shared()->ping(0xFFFFFFFF, timeout)); // broadcast
    EXPECT_FALSE(reply);
    EXPECT_LT(std::chrono::steady_clock::now() - started, timeout);
}

TEST(ICMPPinger, CancellingASweepStopsSendingAtOnce) {
    REQUIRE_PINGER();
    std::vector<std::uint32_t> addresses(1000, kLoopback);
    std::vector<int> progress;
    asio::io_context io;
    asio::cancellation_signal cancel;
    std::optional<ICMPPinger::SweepReport> report;
    constexpr auto replyTimeout = 10s;
    const auto started = std::chrono::steady_clock::now();
    asio::co_spawn(
        io,
        ICMPPinger::shared()->sweep(
            addresses, replyTimeout, 1000, [](const ICMPPinger::Reply&) {},
            [&](int handled) {
                progress.push_back(handled);
                cancel.emit(asio::cancellation_type::terminal);
            }),
        asio::bind_cancellation_slot(
            cancel.slot(), [&](std::exception_ptr, ICMPPinger::SweepReport r) { report = r; }));
    io.run();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->sent, 16);
    EXPECT_EQ(progress, std::vector<int>{16}) << "no final progress after a cancel";
    EXPECT_LT(std::chrono::steady_clock::now() - started, replyTimeout)
        << "no wait for late replies";
}

TEST(ICMPPinger, CallbackPingAnswersExactlyOnce) {
    REQUIRE_PINGER();
    std::promise<std::optional<ICMPPinger::Reply>> answered;
    std::atomic<int> calls{0};
    constexpr auto timeout = 2s;
    ICMPPinger::shared()->ping(kLoopback, timeout, [&](std::optional<ICMPPinger::Reply> reply) {
        if (calls++ == 0)
            answered.set_value(reply);
    });
    const auto reply = answered.get_future().get();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ttl, 64);
    std::this_thread::sleep_for(timeout + 100ms); // past the time-out: no second call
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace quarry
