#include "app/model/run/run_progress.h"

#include <algorithm>
#include <utility>

namespace quarry {

namespace {

constexpr auto kElapsedTick = std::chrono::milliseconds(100);

double secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

RunProgress::RunProgress(std::shared_ptr<Clock> clock, std::shared_ptr<TimerFactory> timers,
                         std::function<bool()> hasTargets, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_timers(std::move(timers)),
      m_hasTargets(std::move(hasTargets)) {}

bool RunProgress::canStart() const {
    return !m_state.isScanning() && m_hasTargets();
}

double RunProgress::progressFraction() const {
    const auto& ports = m_portScanStatus.progress();
    if (m_portScanStatus.inProgress() && ports.total > 0) {
        return static_cast<double>(ports.scanned) / ports.total;
    }
    if (m_state.isScanning() && m_state.total >= 1) {
        return static_cast<double>(m_state.scanned) / m_state.total;
    }
    return 0;
}

void RunProgress::setLastError(std::optional<std::string> error) {
    if (error == m_lastError) {
        return;
    }
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

void RunProgress::setState(State state) {
    if (state == m_state) {
        return;
    }
    const bool wasScanning = m_state.isScanning();
    m_state = state;
    emit stateChanged();
    emit progressFractionChanged();
    if (wasScanning != m_state.isScanning()) {
        emit scanningChanged();
        emit canStartChanged();
    }
}

void RunProgress::setPhase(ScanPhase phase) {
    if (phase == m_phase) {
        return;
    }
    m_phase = phase;
    emit phaseChanged();
}

void RunProgress::setElapsed(double elapsed) {
    if (elapsed == m_elapsed) {
        return;
    }
    m_elapsed = elapsed;
    emit elapsedChanged();
}

void RunProgress::setLastDuration(std::optional<double> duration) {
    if (duration == m_lastDuration) {
        return;
    }
    m_lastDuration = duration;
    emit lastDurationChanged();
}

void RunProgress::setPortScanInProgress(bool inProgress) {
    if (m_portScanStatus.setInProgress(inProgress)) {
        emit progressFractionChanged();
    }
}

void RunProgress::setPortScanProgress(PortScanStatus::Progress progress) {
    if (m_portScanStatus.setProgress(progress)) {
        emit progressFractionChanged();
    }
}

void RunProgress::mergeWarning(const ScanWarning& warning) {
    if (warning.kind() == ScanWarning::Kind::bannerFetchFailures) {
        const auto existing =
            std::find_if(m_warnings.begin(), m_warnings.end(), [](const ScanWarning& w) {
                return w.kind() == ScanWarning::Kind::bannerFetchFailures;
            });
        if (existing != m_warnings.end()) {
            *existing = ScanWarning::bannerFetchFailures(existing->count() + warning.count());
        } else {
            m_warnings.push_back(warning);
        }
        emit warningsChanged();
        return;
    }
    if (std::find(m_warnings.begin(), m_warnings.end(), warning) == m_warnings.end()) {
        m_warnings.push_back(warning);
        emit warningsChanged();
    }
}

void RunProgress::clearWarnings() {
    if (!m_warnings.empty()) {
        m_warnings.clear();
        emit warningsChanged();
    }
}

// --- The run's clock -----------------------------------------------------------------------

void RunProgress::markStart() {
    m_startDate = m_clock->monotonicNow();
}

void RunProgress::forgetStart() {
    m_startDate.reset();
}

void RunProgress::startElapsedTimer() {
    // While counts come, the time moves on with them: on its own tick too it would change the
    // status line twice a tenth of a second, in two frames.
    m_elapsedTimer = m_timers->repeating(kElapsedTick, [this] {
        if (m_clock->monotonicNow() - m_elapsedAt >= kElapsedTick * 9 / 10) {
            updateElapsed();
        }
    });
}

void RunProgress::stopElapsedTimer() {
    m_elapsedTimer.reset();
}

void RunProgress::updateElapsed() {
    if (m_elapsedTimer && m_startDate) {
        m_elapsedAt = m_clock->monotonicNow();
        setElapsed(secondsBetween(*m_startDate, m_elapsedAt));
    }
}

} // namespace quarry
