#include "app/model/run/port_scan_status.h"

namespace quarry {

PortScanStatus::PortScanStatus(QObject* parent) : QObject(parent) {}

bool PortScanStatus::setInProgress(bool inProgress) {
    if (inProgress == m_inProgress) {
        return false;
    }
    m_inProgress = inProgress;
    emit inProgressChanged();
    return true;
}

bool PortScanStatus::setProgress(Progress progress) {
    if (progress == m_progress) {
        return false;
    }
    m_progress = progress;
    emit progressChanged();
    return true;
}

} // namespace quarry
