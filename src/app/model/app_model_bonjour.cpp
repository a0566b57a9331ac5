#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/scan_controller.h"

#include <QMetaObject>

namespace quarry {

void AppModel::syncBonjour() {
    m_scan->applyBonjour([this](const Host& host) { return m_mdns->info(host); });
}

void AppModel::observeBonjour() {
    connect(m_mdns.get(), &MDNSDiscovery::servicesByIPChanged, this,
            &AppModel::scheduleBonjourSync);
    connect(m_mdns.get(), &MDNSDiscovery::deviceInfoModelsChanged, this,
            &AppModel::scheduleBonjourSync);
    connect(m_scan.get(), &ScanController::hostsChanged, this, &AppModel::scheduleBonjourSync);
    connect(m_scan.get(), &ScanController::stateChanged, this, &AppModel::scheduleBonjourSync);
}

void AppModel::scheduleBonjourSync() {
    if (m_bonjourSyncPending) {
        return;
    }
    m_bonjourSyncPending = true;
    // Queued with the model as context: a model released meanwhile drops the call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            syncBonjour();
            // Cleared only now, so the synchronisation's own writes do not schedule another.
            m_bonjourSyncPending = false;
        },
        Qt::QueuedConnection);
}

} // namespace quarry
