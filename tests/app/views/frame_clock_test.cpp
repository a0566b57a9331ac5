#include "app/views/frame_clock.h"

#include <QObject>
#include <QTest>
#include <QThread>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include "app/views/display_refresh.h"

namespace quarry {
namespace {

// A running animation and a pending refresh change the window in the same frame, so it is laid
// out and drawn once for both.
TEST(FrameClock, AnimationsStepInTheFrameOfThePendingRefreshes) {
    QVariantAnimation animation;
    animation.setDuration(1000);
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    int steps = 0;
    QObject::connect(&animation, &QVariantAnimation::valueChanged, [&] { ++steps; });
    animation.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps > 0; }, 1000)) << "the animation runs";
    const int before = steps;
    QThread::msleep(30);

    QObject owner;
    int stepsSeenByRefresh = -1;
    auto* refresh = new DisplayRefresh(&owner, [&] { stepsSeenByRefresh = steps; });
    refresh->request();
    FrameClock::instance().runFrame();
    EXPECT_GT(steps, before) << "the frame advanced the animation";
    EXPECT_EQ(stepsSeenByRefresh, steps) << "and ran the refresh after it";

    // It goes on ticking on its own while the animation runs, and the animation ends in time.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return animation.state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 1.0);
}

} // namespace
} // namespace quarry
