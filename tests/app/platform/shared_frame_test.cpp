#include "app/platform/shared_frame.h"

#include "fake_timers.h"

#include <gtest/gtest.h>

#include <string>

namespace quarry {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeTimers;

class SharedFrameTest : public ::testing::Test {
protected:
    SharedFrameTest() { timers->setFrameInterval(33ms); }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>(clock);
    SharedFrame& frame = timers->frame();
};

TEST_F(SharedFrameTest, OneTimerBeatsForAllWhileFollowedTheModelsFirst) {
    std::string order;
    auto views = frame.subscribe(FrameStage::views, [&] { order += 'v'; });
    timers->advance(10ms);
    auto models = frame.subscribe(FrameStage::models, [&] { order += 'm'; });
    EXPECT_EQ(timers->activeCount(), 1u);
    timers->advance(22ms);
    EXPECT_EQ(order, "") << "a frame after the first subscription";
    timers->advance(1ms);
    EXPECT_EQ(order, "mv") << "the models' work, then the views that show it";
    timers->advance(33ms);
    EXPECT_EQ(order, "mvmv");

    models.reset();
    views.reset();
    EXPECT_FALSE(frame.isBeating());
    EXPECT_EQ(timers->activeCount(), 0u) << "nothing wakes the main thread";
    timers->advance(100ms);
    EXPECT_EQ(order, "mvmv");
}

TEST_F(SharedFrameTest, TicksMayComeAndGoDuringABeat) {
    int droppedRuns = 0;
    int joinedRuns = 0;
    std::unique_ptr<TimerHandle> first;
    std::unique_ptr<TimerHandle> dropped;
    std::unique_ptr<TimerHandle> joined;
    first = frame.subscribe(FrameStage::models, [&] {
        first.reset();
        dropped.reset();
        joined = frame.subscribe(FrameStage::views, [&] { ++joinedRuns; });
    });
    dropped = frame.subscribe(FrameStage::models, [&] { ++droppedRuns; });
    timers->advance(33ms);
    EXPECT_EQ(droppedRuns, 0) << "gone before its turn";
    EXPECT_EQ(joinedRuns, 1) << "the views' stage of the same beat";
    timers->advance(33ms);
    EXPECT_EQ(joinedRuns, 2);
    joined.reset();
    EXPECT_FALSE(frame.isBeating());
}

} // namespace
} // namespace quarry
