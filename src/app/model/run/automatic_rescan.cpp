#include "app/model/run/automatic_rescan.h"

#include <QMetaObject>

namespace quarry {

AutomaticRescan::AutomaticRescan(std::shared_ptr<Clock> clock, std::shared_ptr<TimerFactory> timers,
                                 QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_timers(std::move(timers)) {}

void AutomaticRescan::schedule(RescanInterval interval, std::function<void()> fire) {
    const auto secondsToWait = seconds(interval);
    if (!secondsToWait) {
        return;
    }
    cancel();
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(*secondsToWait));
    m_nextAt = m_clock->wallNow() + delay;
    m_timer = m_timers->singleShot(delay, [this, fire = std::move(fire)] {
        QMetaObject::invokeMethod(this, fire, Qt::QueuedConnection);
    });
    emit nextAtChanged();
}

void AutomaticRescan::cancel() {
    m_timer.reset();
    if (m_nextAt) {
        m_nextAt.reset();
        emit nextAtChanged();
    }
}

} // namespace quarry
