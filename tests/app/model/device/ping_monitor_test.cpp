#include "app/model/device/ping_monitor.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using quarry::PingMonitor;

// Holds every ping until the test answers it; answers come from a worker thread, as real ones do.
class ScriptedPing {
public:
    PingMonitor::Ping fn() {
        return [this](const std::string& ip, std::function<void(std::optional<double>)> done) {
            std::lock_guard lock(m_mutex);
            m_pending.push_back({ip, std::move(done)});
        };
    }
    std::size_t pending() {
        std::lock_guard lock(m_mutex);
        return m_pending.size();
    }
    std::string pendingIP() {
        std::lock_guard lock(m_mutex);
        return m_pending.empty() ? std::string() : m_pending.front().ip;
    }
    void answer(std::optional<double> rtt) {
        Pending p;
        {
            std::lock_guard lock(m_mutex);
            p = std::move(m_pending.front());
            m_pending.pop_front();
        }
        std::thread([done = std::move(p.done), rtt] { done(rtt); }).join();
    }

private:
    struct Pending {
        std::string ip;
        std::function<void(std::optional<double>)> done;
    };
    std::mutex m_mutex;
    std::deque<Pending> m_pending;
};

bool waitFor(const std::function<bool()>& cond) {
    return QTest::qWaitFor(cond, 5000);
}

// Delivers the results already posted to the main thread: afterwards, an answer given before
// has been recorded or dropped, however long the machine took.
void deliverPosted() {
    QCoreApplication::sendPostedEvents();
}

// Answers the monitor's pings one by one and waits until each result is recorded.
void feed(PingMonitor& monitor, ScriptedPing& ping,
          const std::vector<std::optional<double>>& rtts) {
    for (const auto& rtt : rtts) {
        ASSERT_TRUE(waitFor([&] { return ping.pending() == 1; }));
        QSignalSpy spy(&monitor, &PingMonitor::samplesChanged);
        ping.answer(rtt);
        ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    }
}

TEST(PingMonitor, StatisticsOfAnsweredAndLostSamples) {
    ScriptedPing ping;
    PingMonitor monitor(ping.fn(), 1ms);
    EXPECT_EQ(monitor.avgRTT(), std::nullopt);
    EXPECT_EQ(monitor.lossRate(), 0.0);

    monitor.start("127.0.0.2");
    feed(monitor, ping, {std::nullopt, 10.0, 20.0});
    EXPECT_EQ(monitor.avgRTT(), 15.0);
    EXPECT_EQ(monitor.minRTT(), 10.0);
    EXPECT_EQ(monitor.maxRTT(), 20.0);
    EXPECT_DOUBLE_EQ(monitor.lossRate(), 1.0 / 3.0);

    monitor.start("127.0.0.3");
    feed(monitor, ping, {std::nullopt, std::nullopt});
    EXPECT_EQ(monitor.avgRTT(), std::nullopt);
    EXPECT_EQ(monitor.minRTT(), std::nullopt);
    EXPECT_EQ(monitor.maxRTT(), std::nullopt);
    EXPECT_EQ(monitor.lossRate(), 1.0);
    EXPECT_EQ(monitor.samples().size(), 2u);
}

TEST(PingMonitor, KeepsTheLastSixtySamples) {
    ScriptedPing ping;
    PingMonitor monitor(ping.fn(), 1ms);
    monitor.start("127.0.0.2");
    std::vector<std::optional<double>> rtts;
    for (int i = 1; i <= 61; ++i) {
        rtts.push_back(double(i));
    }
    feed(monitor, ping, rtts);
    ASSERT_EQ(monitor.samples().size(), 60u);
    EXPECT_EQ(monitor.samples().front(), 2.0);
    EXPECT_EQ(monitor.samples().back(), 61.0);
}

TEST(PingMonitor, RestartsOnlyForAnotherAddressAndDropsLateResults) {
    ScriptedPing ping;
    PingMonitor monitor(ping.fn(), 1ms);
    QSignalSpy tracked(&monitor, &PingMonitor::trackedIPChanged);
    monitor.start("127.0.0.2");
    feed(monitor, ping, {5.0});

    // The same address: the loop goes on alone and the samples stay.
    ASSERT_TRUE(waitFor([&] { return ping.pending() == 1; }));
    monitor.start("127.0.0.2");
    deliverPosted();
    EXPECT_EQ(ping.pending(), 1u);
    EXPECT_EQ(monitor.samples().size(), 1u);
    EXPECT_EQ(tracked.count(), 1);

    // Another address: empty at once; the old address's ping that completes later is dropped.
    monitor.start("127.0.0.3");
    EXPECT_TRUE(monitor.samples().empty());
    EXPECT_EQ(monitor.trackedIP(), "127.0.0.3");
    ASSERT_EQ(ping.pending(), 2u);
    ASSERT_EQ(ping.pendingIP(), "127.0.0.2");
    ping.answer(7.0);
    deliverPosted();
    EXPECT_TRUE(monitor.samples().empty());
    feed(monitor, ping, {9.0});
    EXPECT_EQ(monitor.samples(), std::vector<std::optional<double>>{9.0});
}

TEST(PingMonitor, StopClearsAndEndsTheLoop) {
    ScriptedPing ping;
    PingMonitor monitor(ping.fn(), 1ms);
    monitor.start("127.0.0.2");
    feed(monitor, ping, {1.0, 2.0});
    ASSERT_TRUE(waitFor([&] { return ping.pending() == 1; }));
    monitor.stop();
    EXPECT_TRUE(monitor.samples().empty());
    EXPECT_EQ(monitor.trackedIP(), std::nullopt);
    ping.answer(3.0); // in flight when stopped
    deliverPosted();
    EXPECT_TRUE(monitor.samples().empty());
    EXPECT_EQ(ping.pending(), 0u); // no further ping after the stop

    monitor.start("127.0.0.2");
    EXPECT_TRUE(monitor.samples().empty());
    feed(monitor, ping, {4.0});
    EXPECT_EQ(monitor.samples().size(), 1u);
}

// The next ping leaves no sooner than the pause after the answer: timed from before the answer,
// so that a slow machine only makes the gap longer.
TEST(PingMonitor, PausesBetweenPings) {
    constexpr auto pause = 200ms;
    ScriptedPing ping;
    PingMonitor monitor(ping.fn(), pause);
    monitor.start("127.0.0.2");
    ASSERT_TRUE(waitFor([&] { return ping.pending() == 1; }));
    const auto answered = std::chrono::steady_clock::now();
    feed(monitor, ping, {1.0});
    EXPECT_EQ(ping.pending(), 0u);
    ASSERT_TRUE(waitFor([&] { return ping.pending() == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - answered, pause);
}

} // namespace
