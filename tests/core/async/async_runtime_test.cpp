#include "core/async/blocking_pool.h"
#include "core/async/stop_bridge.h"
#include "core/async/timeout.h"
#include "core/async/windowed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quarry::async::BlockingPool;
using quarry::async::runBlocking;
using quarry::async::runSync;
using quarry::async::withTimeout;

asio::awaitable<int> valueAfter(int value, std::chrono::milliseconds delay) {
    co_await quarry::async::sleepFor(delay);
    co_return value;
}

asio::awaitable<std::optional<int>> maybeAfter(std::optional<int> value,
                                               std::chrono::milliseconds delay) {
    co_await quarry::async::sleepFor(delay);
    co_return value;
}

asio::awaitable<int> throwsAtOnce() {
    throw std::runtime_error("refused");
    co_return 0;
}

TEST(WithTimeout, FirstToFinishDecides) {
    EXPECT_EQ(runSync(withTimeout(valueAfter(7, 0ms), 10s)), 7);
    EXPECT_EQ(runSync(withTimeout(valueAfter(7, 10s), 1ms)), std::nullopt);
    // An optional result is not wrapped twice.
    std::optional<int> flat = runSync(withTimeout(maybeAfter(std::nullopt, 0ms), 10s));
    EXPECT_EQ(flat, std::nullopt);
    EXPECT_EQ(runSync(withTimeout(maybeAfter(3, 0ms), 10s)), 3);
}

TEST(WithTimeout, ThrowingOperationEndsAtOnceInsteadOfWaitingForTheTimer) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runSync(withTimeout(throwsAtOnce(), 60s)), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(RunBlocking, GivesTheValueOnTheCallersExecutor) {
    BlockingPool pool("test.pool", 2);
    auto task = [&]() -> asio::awaitable<bool> {
        const auto caller = std::this_thread::get_id();
        auto value = co_await runBlocking(pool, [] { return 41 + 1; });
        co_return value == 42 && std::this_thread::get_id() == caller;
    };
    EXPECT_TRUE(runSync(task()));
}

TEST(RunBlocking, TimeOutResumesTheCallerWhileTheCallIsStillBlocked) {
    BlockingPool pool("test.pool", 1);
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> sawStop{false};
    auto blocked = [&](std::stop_token stop) {
        released.wait();
        sawStop = stop.stop_requested();
        return 1;
    };
    EXPECT_EQ(runSync(withTimeout(runBlocking(pool, blocked), 5ms)), std::nullopt);
    release.set_value(); // the caller is already back; now let the worker finish
    // A second call queues behind the first and still gets its answer.
    EXPECT_EQ(runSync(runBlocking(pool, [] { return 2; })), 2);
    EXPECT_TRUE(sawStop);
}

TEST(RunBlocking, NeverRunsMoreCallsAtOnceThanThePoolHasThreads) {
    BlockingPool pool("test.pool", 2);
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};
    // Each call lingers until a second one runs beside it (or a while has passed), so that a
    // loaded machine cannot hide the pool's parallelism behind its scheduling.
    auto call = [&] {
        const int now = ++inFlight;
        int seen = peak.load();
        while (seen < now && !peak.compare_exchange_weak(seen, now)) {
        }
        const auto giveUp = std::chrono::steady_clock::now() + 200ms;
        while (inFlight.load() < 2 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(1ms);
        }
        std::this_thread::sleep_for(2ms);
        --inFlight;
        return 0;
    };
    auto many = [&]() -> asio::awaitable<void> {
        co_await quarry::async::forEachWindowed(12, 12, [&](std::size_t) -> asio::awaitable<void> {
            co_await runBlocking(pool, call);
        });
    };
    runSync(many());
    EXPECT_EQ(peak.load(), 2);
}

TEST(StopBridge, StopRequestCancelsARunningCoroutine) {
    std::stop_source stop;
    std::latch started(1);
    std::jthread stopper([&] {
        started.wait();
        stop.request_stop();
    });
    auto task = [&]() -> asio::awaitable<bool> {
        started.count_down();
        co_await quarry::async::sleepFor(60s);
        co_return quarry::async::stopRequested(co_await asio::this_coro::cancellation_state);
    };
    EXPECT_TRUE(runSync(task(), stop.get_token()));
}

TEST(StopBridge, AlreadyRequestedStopIsSeenAtTheStart) {
    std::stop_source stop;
    stop.request_stop();
    auto task = []() -> asio::awaitable<bool> {
        co_await quarry::async::sleepFor(60s);
        co_return quarry::async::stopRequested(co_await asio::this_coro::cancellation_state);
    };
    EXPECT_TRUE(runSync(task(), stop.get_token()));
}

TEST(ForEachWindowed, KeepsTheWindowAndStartsInOrder) {
    std::vector<std::size_t> started;
    std::size_t inFlight = 0;
    std::size_t peak = 0;
    auto body = [&](std::size_t index) -> asio::awaitable<void> {
        started.push_back(index);
        peak = std::max(peak, ++inFlight);
        co_await quarry::async::sleepFor(std::chrono::milliseconds(index % 3));
        --inFlight;
    };
    runSync(quarry::async::forEachWindowed(20, 4, body));
    ASSERT_EQ(started.size(), 20u);
    EXPECT_TRUE(std::is_sorted(started.begin(), started.end()));
    EXPECT_EQ(peak, 4u);
}

TEST(ForEachWindowed, StopCancelsRunningChildrenAndStartsNoMore) {
    std::stop_source stop;
    std::size_t finishedNormally = 0;
    std::size_t cancelled = 0;
    std::size_t startedCount = 0;
    auto body = [&](std::size_t index) -> asio::awaitable<void> {
        ++startedCount;
        if (index == 5) {
            stop.request_stop();
        }
        co_await quarry::async::sleepFor(index < 5 ? 0s : 60s);
        if (quarry::async::stopRequested(co_await asio::this_coro::cancellation_state)) {
            ++cancelled;
        } else {
            ++finishedNormally;
        }
    };
    runSync(quarry::async::forEachWindowed(1000, 3, body), stop.get_token());
    EXPECT_EQ(finishedNormally, 5u);
    EXPECT_GE(cancelled, 1u);
    EXPECT_LT(startedCount, 1000u);
}

} // namespace
