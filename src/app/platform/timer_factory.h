#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/platform/shared_frame.h"

namespace quarry {

// A running timer. Destroying the handle stops it: its callback is not called afterwards, also
// when the handle is destroyed from inside that callback.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
};

// The window's frame: 30 a second, smooth enough for a pulse or a fill. Work that other threads
// announce reaches the main thread at most once a frame too (PacedWakeUp), in the same wake-up.
inline constexpr std::chrono::milliseconds kFrameInterval{33};

// Makes the models' timers. Callbacks run on the thread that owns the models (the main thread).
// Tests give a factory whose timers fire when the test moves its clock.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<TimerHandle> repeating(std::chrono::milliseconds interval,
                                                   std::function<void()> tick) = 0;
    virtual std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay,
                                                    std::function<void()> fire) = 0;
    // How long the main thread rests between two runs of work that other threads announce.
    virtual std::chrono::milliseconds frameInterval() const { return kFrameInterval; }

    // The frame's beat that the models' wake-up and the views' refreshes share, so that they
    // wake the main thread together; made on first use.
    SharedFrame& frame();

    // Qt timers of the precise kind: a coarse one may fire 5 % late, which is 45 s of a 15 min
    // rescan, and the countdown on screen would show it.
    static std::shared_ptr<TimerFactory> qt();

private:
    std::shared_ptr<SharedFrame> m_frame;
};

} // namespace quarry
