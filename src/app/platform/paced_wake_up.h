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
// turn of the event loop; those that come within a frame of the last run, or while the views
// follow the frame, wait for the frame's next beat (TimerFactory::frame()), and any number of
// them lead to one run, which takes whatever came until then. While announcements keep coming,
// that beat alone wakes the main thread, once a frame, and the views show what the run brought
// in the same beat.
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
        resting,      // following the frame after a run, nothing announced since
        restingAsked, // following the frame, with work waiting for its next beat
    };

    void arrived();
    void frameBegan();
    void runNow(std::chrono::steady_clock::time_point now);

    std::function<void()> m_run;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerFactory> m_timers;
    std::atomic<int> m_state = idle;
    std::optional<std::chrono::steady_clock::time_point> m_lastRun;
    // The frame, followed from an announcement that waits for it until a frame passes without
    // any.
    std::unique_ptr<TimerHandle> m_frame;
};

} // namespace quarry
