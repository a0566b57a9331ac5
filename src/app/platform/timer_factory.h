#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quarry {

// A running timer. Destroying the handle stops it: its callback is not called afterwards, also
// when the handle is destroyed from inside that callback.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
};

// Makes the models' timers. Callbacks run on the thread that owns the models (the main thread).
// Tests give a factory whose timers fire when the test moves its clock.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<TimerHandle> repeating(std::chrono::milliseconds interval,
                                                   std::function<void()> tick) = 0;
    virtual std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay,
                                                    std::function<void()> fire) = 0;

    // Qt timers of the precise kind: a coarse one may fire 5 % late, which is 45 s of a 15 min
    // rescan, and the countdown on screen would show it.
    static std::shared_ptr<TimerFactory> qt();
};

} // namespace quarry
