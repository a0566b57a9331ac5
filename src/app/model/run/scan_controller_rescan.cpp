#include "app/model/run/scan_controller.h"

namespace quarry {

// Automatic rescan: armed when a run finishes, owned by the run whose end armed it.

void ScanController::rearmRescan() {
    m_rescan.cancel();
    if (m_progress.state().kind == RunProgress::State::Kind::done &&
        m_settings.rescanInterval() != RescanInterval::off) {
        scheduleRescan();
    }
}

void ScanController::scheduleRescan() {
    const Generation token = m_generation;
    m_rescan.schedule(m_settings.rescanInterval(), [this, token] { rescanFired(token); });
}

void ScanController::rescanFired(Generation token) {
    if (token != m_generation) {
        return;
    }
    m_rescan.cancel();
    if (m_progress.canStart()) {
        start();
    }
}

} // namespace quarry
