#pragma once

#include <chrono>
#include <optional>

namespace quarry {

// Thins out a stream of progress counts: a count is passed on when `interval` has gone by since
// the last one passed on, and the last count held back is passed on by flush(), so the final
// count of a stage is never lost. The sweep reports every few sends, far more often than a
// window can draw.
class ProgressThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressThrottle(Clock::duration interval) : m_interval(interval) {}

    // The count to pass on now, or nothing when it is held back.
    std::optional<int> offer(int scanned, Clock::time_point now);
    // The count held back since the last one passed on, if any.
    std::optional<int> flush();

private:
    Clock::duration m_interval;
    std::optional<Clock::time_point> m_passedAt;
    std::optional<int> m_held;
};

} // namespace quarry
