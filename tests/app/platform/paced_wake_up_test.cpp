#include "app/platform/paced_wake_up.h"

#include "fake_timers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace quarry {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeTimers;

class PacedWakeUpTest : public ::testing::Test {
protected:
    PacedWakeUpTest() { timers->setFrameInterval(33ms); }

    // Wakes it as often as a flood would, from a thread of its own, then lets the main thread
    // handle what was posted.
    void flood() {
        std::thread([this] {
            for (int i = 0; i < 1000; ++i) {
                wakeUp.wake();
            }
        }).join();
        QCoreApplication::sendPostedEvents();
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>(clock);
    int runs = 0;
    PacedWakeUp wakeUp{[this] { ++runs; }, clock, timers};
};

TEST_F(PacedWakeUpTest, RunsAtMostOnceAFrameHoweverOftenItIsWoken) {
    flood();
    EXPECT_EQ(runs, 1) << "after a quiet frame, at the next turn";
    flood();
    flood();
    EXPECT_EQ(runs, 1) << "within the frame, the wake-ups wait for its end";
    timers->advance(32ms);
    EXPECT_EQ(runs, 1);
    timers->advance(1ms);
    EXPECT_EQ(runs, 2) << "all of them in one run";

    // While they keep coming, the frame's timer runs them and nothing else is posted.
    flood();
    timers->advance(33ms);
    EXPECT_EQ(runs, 3);

    // A frame without any ends the rest: the next one runs at the next turn again.
    timers->advance(33ms);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(timers->activeCount(), 0u);
    flood();
    EXPECT_EQ(runs, 4);
}

TEST_F(PacedWakeUpTest, AWakeUpDuringTheRunLeadsToAnotherRun) {
    PacedWakeUp again{[&] {
                          if (++runs == 1) {
                              again.wake(); // what arrived while the run was taking its share
                          }
                      },
                      clock, timers};
    again.wake();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);
    QCoreApplication::sendPostedEvents(); // the wake-up posted during the run
    EXPECT_EQ(runs, 1) << "within the run's frame, it waits for its end";
    timers->advance(33ms);
    EXPECT_EQ(runs, 2);
}

// While the views follow the frame, the work waits for its beat instead of waking the main
// thread on its own, and runs before them in it: they show what it brought.
TEST_F(PacedWakeUpTest, RunsInTheBeatThatTheViewsFollowBeforeThem) {
    int runsSeenByViews = -1;
    auto views = timers->frame().subscribe(FrameStage::views, [&] { runsSeenByViews = runs; });
    timers->advance(20ms);
    flood();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(timers->activeCount(), 1u) << "one timer wakes both";
    timers->advance(13ms);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(runsSeenByViews, 1);

    flood();
    timers->advance(33ms);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(runsSeenByViews, 2);
}

} // namespace
} // namespace quarry
