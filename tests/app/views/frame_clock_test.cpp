#include "app/views/frame_clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#include "app/views/display_refresh.h"
#include "app/views/window_sight.h"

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

// Out of sight, the frame stops: a window minimised or hidden costs no tick, while a refresh
// waits and an animation runs. Back in sight, the refresh runs once and the animation is where
// it would have been had it moved all along.
class FrameClockOutOfSight : public ::testing::TestWithParam<bool> {
protected:
    bool minimises() const { return GetParam(); }
    void conceal() {
        if (minimises()) {
            window.showMinimized();
        } else {
            window.hide();
        }
    }
    void reveal() {
        if (minimises()) {
            window.showNormal();
        } else {
            window.show();
        }
    }

    QWidget window;
};

TEST_P(FrameClockOutOfSight, RefreshesAndAnimationsWaitForAWindowInSight) {
    FrameClock& clock = FrameClock::instance();
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    conceal();
    WindowSight sight;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sight.anyInSight(); }));

    QObject owner;
    int runs = 0;
    auto* refresh = new DisplayRefresh(&owner, [&] { ++runs; });
    refresh->request();
    QVariantAnimation animation;
    animation.setDuration(60000);
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.start();
    QElapsedTimer outOfSight;
    outOfSight.start();
    // Several frames' time, with the event loop free to run whatever is due.
    const auto span = 4 * FrameClock::kFrame.count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outOfSight.elapsed() >= span; }));
    EXPECT_FALSE(clock.isTicking()) << "nothing armed to wake the views";
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(animation.currentTime(), 0);

    reveal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }));
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return animation.currentTime() > 0; }));
    // Its time began a few turns of the event loop after the span's: within a frame of it.
    EXPECT_GE(animation.currentTime(), span - FrameClock::kFrame.count())
        << "it jumped to where it would be, not by one frame's step";
    EXPECT_TRUE(clock.isTicking()) << "in sight again, the animation goes on";
    animation.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock.isTicking(); }));
}

INSTANTIATE_TEST_SUITE_P(HiddenOrMinimised, FrameClockOutOfSight, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Minimised" : "Hidden"; });

// A window shown and not yet exposed is on its way to the screen: a refresh asked for then runs
// at once, so the first paint shows it, instead of waiting for that paint to come and go.
TEST(FrameClock, ARefreshAskedAsAWindowIsShownDoesNotWaitForItsFirstExposure) {
    FrameClock& clock = FrameClock::instance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock.isTicking(); }));
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_FALSE(window.windowHandle()->isExposed())
        << "this platform exposes a window while showing it: nothing to tell apart";

    QObject owner;
    int runs = 0;
    auto* refresh = new DisplayRefresh(&owner, [&] { ++runs; });
    refresh->request();
    EXPECT_TRUE(clock.isTicking()) << "held until the window's first exposure";
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }));

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    WindowSight sight;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sight.anyInSight(); }))
        << "once exposed, a window out of sight is not on its way any more";
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sight.anyInSight(); }));
}

// Run alone by the test below: the application ends as a view test does, just after an
// animation the frame drove went, the driver still running.
TEST(FrameClockAtExit, DISABLED_EndsJustAfterAnAnimation) {
    FrameClock::instance();
    auto animation = std::make_unique<QVariantAnimation>();
    animation->setDuration(1000);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    int steps = 0;
    QObject::connect(animation.get(), &QVariantAnimation::valueChanged, [&] { ++steps; });
    animation->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps > 0; }, 1000)) << "the animation runs";
}

// The frame's animation driver goes while the application can still run timers: with the
// application's children, Qt warned at exit that its timer had no thread to run on.
TEST(FrameClockAtExit, TheApplicationEndsWithoutAWarningFromQtsTimers) {
    QProcess alone;
    alone.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=FrameClockAtExit.DISABLED_EndsJustAfterAnAnimation")});
    ASSERT_TRUE(alone.waitForFinished(60'000));
    const QString errors = QString::fromUtf8(alone.readAllStandardError());
    EXPECT_EQ(alone.exitCode(), 0)
        << QString::fromUtf8(alone.readAllStandardOutput()).toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("QBasicTimer"))) << errors.toStdString();
}

} // namespace
} // namespace quarry
