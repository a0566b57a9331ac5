#pragma once

#include <chrono>
#include <memory>

namespace quarry {

// What time it is, for the models' timers: the wall clock for times shown to the user (the next
// automatic rescan) and a monotonic clock for durations (a run's elapsed time). Tests give a
// clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
    virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;

    // The system's clocks.
    static std::shared_ptr<Clock> system();
};

} // namespace quarry
