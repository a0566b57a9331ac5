#include "app/model/device/ping_monitor.h"

#include "lab/lab_env.h"

#include <QTest>

namespace quarry::lab {
namespace {

using namespace std::chrono_literals;

// Beyond the router: answers 40 ms late and loses half of the pings.
constexpr const char* kSlowLossy = "10.77.2.43";

TEST(PingMonitorLab, StatisticsOfADelayedAndLossyPeer) {
    QUARRY_REQUIRE_LAB();
    PingMonitor monitor(PingMonitor::icmpPing(), 100ms);
    monitor.start(kSlowLossy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.samples().size() >= 16; }, 40000));
    ASSERT_TRUE(monitor.minRTT());
    EXPECT_GE(*monitor.minRTT(), 40.0);
    EXPECT_LT(*monitor.maxRTT(), 1000.0);
    EXPECT_GE(*monitor.avgRTT(), *monitor.minRTT());
    // Half are lost: with 16 samples, 1 to 15 losses are all but certain (2 in 65,536 fail).
    EXPECT_GT(monitor.lossRate(), 0.0);
    EXPECT_LT(monitor.lossRate(), 1.0);

    // A peer that answers at once, after the switch: the old peer's samples are gone.
    monitor.start(std::string(kHost1));
    EXPECT_TRUE(monitor.samples().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.samples().size() >= 3; }, 10000));
    EXPECT_EQ(monitor.lossRate(), 0.0);
    EXPECT_LT(*monitor.maxRTT(), 40.0);
    monitor.stop();
}

TEST(PingMonitorLab, SilentPeerIsAllLoss) {
    QUARRY_REQUIRE_LAB();
    PingMonitor monitor(PingMonitor::icmpPing(), 100ms);
    monitor.start(std::string(kQuiet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.samples().size() >= 2; }, 10000));
    EXPECT_EQ(monitor.lossRate(), 1.0);
    EXPECT_EQ(monitor.avgRTT(), std::nullopt);
    monitor.stop();
}

} // namespace
} // namespace quarry::lab
