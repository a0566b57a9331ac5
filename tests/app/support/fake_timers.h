#pragma once

#include "app/platform/clock.h"
#include "app/platform/timer_factory.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace quarry::testing {

// A clock that moves only when the test says so.
class FakeClock final : public Clock {
public:
    std::chrono::system_clock::time_point wallNow() const override { return m_wall; }
    std::chrono::steady_clock::time_point monotonicNow() const override { return m_steady; }
    void advance(std::chrono::milliseconds by);

private:
    std::chrono::system_clock::time_point m_wall{std::chrono::hours(24 * 365 * 50)};
    std::chrono::steady_clock::time_point m_steady{std::chrono::hours(1)};
};

// Timers on a FakeClock: advance() moves the clock and fires every timer that falls due, in
// time order, as a real event loop would.
class FakeTimers final : public TimerFactory, public std::enable_shared_from_this<FakeTimers> {
public:
    explicit FakeTimers(std::shared_ptr<FakeClock> clock) : m_clock(std::move(clock)) {}

    std::unique_ptr<TimerHandle> repeating(std::chrono::milliseconds interval,
                                           std::function<void()> tick) override;
    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay,
                                            std::function<void()> fire) override;

    // Zero unless set: announced work runs at the next turn of the event loop, as the tests that
    // run posted calls by hand expect.
    std::chrono::milliseconds frameInterval() const override { return m_frame; }
    void setFrameInterval(std::chrono::milliseconds frame) { m_frame = frame; }

    void advance(std::chrono::milliseconds by);
    // Timers not yet stopped.
    std::size_t activeCount() const { return m_timers.size(); }

private:
    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::chrono::milliseconds interval; // zero for a single shot
        std::function<void()> callback;
    };
    class Handle;

    std::unique_ptr<TimerHandle> add(std::chrono::milliseconds delay,
                                     std::chrono::milliseconds interval,
                                     std::function<void()> callback);

    std::shared_ptr<FakeClock> m_clock;
    std::map<int, Timer> m_timers;
    int m_nextId = 0;
    std::chrono::milliseconds m_frame{0};
};

} // namespace quarry::testing
