#pragma once

#include "app/model/run/port_scan_status.h"
#include "app/platform/clock.h"
#include "app/platform/timer_factory.h"
#include "core/model/scan_event.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// How far the scan controller's run has got: its state and counts, phase, time, error and
// warnings, and the port pass's progress, with their change signals. The controller runs the
// run and writes it here; the views read and follow it. Main thread only.
class RunProgress : public QObject {
    Q_OBJECT

public:
    // The run state. `idle` exists only before the first run; the others keep the counts of
    // the last progress event.
    struct State {
        enum class Kind {
            idle,
            scanning,
            done,
            stopped,
        };
        Kind kind = Kind::idle;
        int scanned = 0;
        int total = 0;

        static State idle() { return {}; }
        static State scanning(int scanned, int total) { return {Kind::scanning, scanned, total}; }
        static State done(int scanned, int total) { return {Kind::done, scanned, total}; }
        static State stopped(int scanned, int total) { return {Kind::stopped, scanned, total}; }
        bool isScanning() const { return kind == Kind::scanning; }
        friend bool operator==(const State&, const State&) = default;
    };

    // `hasTargets` tells whether the next run has something to scan (canStart).
    RunProgress(std::shared_ptr<Clock> clock, std::shared_ptr<TimerFactory> timers,
                std::function<bool()> hasTargets, QObject* parent = nullptr);

    // No run in progress, and targets to scan.
    bool canStart() const;
    const State& state() const { return m_state; }
    ScanPhase phase() const { return m_phase; }
    double elapsed() const { return m_elapsed; }
    std::optional<double> lastDuration() const { return m_lastDuration; }
    const std::optional<std::string>& lastError() const { return m_lastError; }
    void setLastError(std::optional<std::string> error);
    const std::vector<ScanWarning>& warnings() const { return m_warnings; }
    // The port pass's share done while one runs, else the run's.
    double progressFraction() const;
    // Whether a port pass runs, and its progress.
    const PortScanStatus& portScanStatus() const { return m_portScanStatus; }

signals:
    // Every change of the state, progress counts included: several a second during a run.
    void stateChanged();
    // Only when a run starts or ends.
    void scanningChanged();
    void phaseChanged();
    void elapsedChanged();
    void lastDurationChanged();
    void lastErrorChanged();
    void warningsChanged();
    void progressFractionChanged();
    void canStartChanged();

private:
    // The controller runs the run and writes its progress; each setter notifies a change only.
    friend class ScanController;
    void setState(State state);
    void setPhase(ScanPhase phase);
    void setElapsed(double elapsed);
    void setLastDuration(std::optional<double> duration);
    // The port scan's status, and the progress fraction that follows it.
    void setPortScanInProgress(bool inProgress);
    void setPortScanProgress(PortScanStatus::Progress progress);
    void mergeWarning(const ScanWarning& warning);
    void clearWarnings();

    // The run's clock: elapsed() counts from markStart() while the timer runs.
    void markStart();
    void forgetStart();
    void startElapsedTimer();
    void stopElapsedTimer();
    void updateElapsed();

    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerFactory> m_timers;
    std::function<bool()> m_hasTargets;
    State m_state;
    ScanPhase m_phase = ScanPhase::discovery;
    double m_elapsed = 0;
    std::optional<double> m_lastDuration;
    std::optional<std::string> m_lastError;
    PortScanStatus m_portScanStatus;
    std::vector<ScanWarning> m_warnings;
    std::optional<std::chrono::steady_clock::time_point> m_startDate;
    // When the elapsed time was last brought up to date.
    std::chrono::steady_clock::time_point m_elapsedAt;
    std::unique_ptr<TimerHandle> m_elapsedTimer;
};

} // namespace quarry
