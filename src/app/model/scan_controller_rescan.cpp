#include "app/model/scan_controller.h"

#include <QMetaObject>

namespace quarry {

// Automatic rescan: one pending one-shot timer at most, armed when a run finishes, owned by the
// run whose end armed it.

void ScanController::setRescanInterval(RescanInterval interval) {
    if (interval != m_rescanInterval) {
        m_rescanInterval = interval;
        emit rescanIntervalChanged();
    }
    cancelRescanTimer();
    if (m_state.kind == State::Kind::done && interval != RescanInterval::off) {
        scheduleRescan();
    }
}

void ScanController::scheduleRescan() {
    const auto secondsToWait = seconds(m_rescanInterval);
    if (!secondsToWait) {
        return;
    }
    cancelRescanTimer();
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(*secondsToWait));
    m_nextRescanAt = m_clock->wallNow() + delay;
    const Generation token = m_generation;
    m_rescanTimer = m_timers->singleShot(delay, [this, token] {
        QMetaObject::invokeMethod(
            this, [this, token] { rescanFired(token); }, Qt::QueuedConnection);
    });
    emit nextRescanAtChanged();
}

void ScanController::cancelRescanTimer() {
    m_rescanTimer.reset();
    if (m_nextRescanAt) {
        m_nextRescanAt.reset();
        emit nextRescanAtChanged();
    }
}

void ScanController::rescanFired(Generation token) {
    if (token != m_generation) {
        return;
    }
    cancelRescanTimer();
    if (canStart()) {
        start();
    }
}

} // namespace quarry
