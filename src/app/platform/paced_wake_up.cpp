#include "app/platform/paced_wake_up.h"

#include <QMetaObject>

#include <utility>

namespace quarry {

PacedWakeUp::PacedWakeUp(std::function<void()> run, std::shared_ptr<Clock> clock,
                         std::shared_ptr<TimerFactory> timers)
    : m_run(std::move(run)), m_clock(std::move(clock)), m_timers(std::move(timers)) {}

PacedWakeUp::~PacedWakeUp() = default;

void PacedWakeUp::wake() {
    int state = m_state.load();
    for (;;) {
        if (state == idle) {
            if (m_state.compare_exchange_weak(state, posted)) {
                // Posted to itself: gone by then, the call is dropped.
                QMetaObject::invokeMethod(
                    this, [this] { arrived(); }, Qt::QueuedConnection);
                return;
            }
        } else if (state == resting) {
            if (m_state.compare_exchange_weak(state, restingAsked)) {
                return;
            }
        } else {
            return; // a run is on its way already
        }
    }
}

void PacedWakeUp::arrived() {
    const auto now = m_clock->monotonicNow();
    const auto since = m_lastRun ? now - *m_lastRun : std::chrono::steady_clock::duration::max();
    SharedFrame& frame = m_timers->frame();
    if (since >= m_timers->frameInterval() && !frame.isBeating()) {
        m_state = idle; // what is announced during the run posts again
        runNow(now);
        return;
    }
    // A flood has begun, or the views follow the frame already: from now on the frame runs the
    // work, before the views show it, and announcements post nothing while it is followed.
    m_state = restingAsked;
    m_frame = frame.subscribe(FrameStage::models, [this] { frameBegan(); });
}

void PacedWakeUp::frameBegan() {
    int state = resting;
    if (m_state.compare_exchange_strong(state, idle)) {
        m_frame.reset(); // a quiet frame: the next announcement posts
        return;
    }
    m_state = resting;
    runNow(m_clock->monotonicNow());
}

void PacedWakeUp::runNow(std::chrono::steady_clock::time_point now) {
    m_lastRun = now;
    m_run();
}

} // namespace quarry
