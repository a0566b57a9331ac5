#pragma once

#include "app/platform/clock.h"
#include "app/platform/timer_factory.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quarry {

// Runs on the main thread the work that other threads announce, at most once a frame
// (TimerFactory::frameInterval()). An announcement after a quiet frame runs the work at the next
// turn of the event loop; those that come within a frame of the last run wait on one timer for
// the frame's end, and any number of them lead to one run, which takes whatever came until then.
// While announcements keep coming, that timer alone wakes the main thread, once a frame.
//
// Made and destroyed on the main thread; the owner ends every announcing thread before it goes.
class PacedWakeUp : public QObject {
    Q_OBJECT

public:
    PacedWakeUp(std::function<void()> run, std::shared_ptr<Clock> clock,
                std::shared_ptr<TimerFactory> timers);
    ~PacedWakeUp() override;

    // Any thread: there is work to run.
    void wake();

private:
    enum State : int {
        idle,         // the next announcement posts
        posted,       // a call to arrived() is on its way
        resting,      // within a frame of a run, nothing announced since
        restingAsked, // the same, with work waiting for the frame's end
    };

    void arrived();
    void restEnded();
    void runNow(std::chrono::steady_clock::time_point now);

    std::function<void()> m_run;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerFactory> m_timers;
    std::atomic<int> m_state = idle;
    std::optional<std::chrono::steady_clock::time_point> m_lastRun;
    // The end of the frame after a run: once for the rest of the first one, then one timer for
    // each frame of a flood.
    std::unique_ptr<TimerHandle> m_rest;
    bool m_restRepeats = false;
};

} // namespace quarry
