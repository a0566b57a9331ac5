#include "core/discovery/progress_throttle.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quarry {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressThrottle::Clock;

TEST(ProgressThrottle, PassesOneCountPerIntervalAndTheLastHeldOnFlush) {
    ProgressThrottle throttle(8ms);
    const Clock::time_point start{1h};
    struct Offer {
        Clock::duration at;
        int scanned;
        std::optional<int> passed;
    };
    const std::vector<Offer> offers{
        {0ms, 16, 16}, // the first count goes at once
        {2ms, 32, std::nullopt}, {7ms, 48, std::nullopt},
        {8ms, 64, 64}, // a full interval after the last one passed
        {9ms, 80, std::nullopt}, {12ms, 96, std::nullopt},
    };
    for (const auto& offer : offers) {
        EXPECT_EQ(throttle.offer(offer.scanned, start + offer.at), offer.passed) << offer.scanned;
    }
    EXPECT_EQ(throttle.flush(), 96) << "the latest count held back, not the first";
    EXPECT_EQ(throttle.flush(), std::nullopt) << "once";

    EXPECT_EQ(throttle.offer(100, start + 30ms), 100);
    EXPECT_EQ(throttle.flush(), std::nullopt) << "nothing is held after a count passed";
}

} // namespace
} // namespace quarry
