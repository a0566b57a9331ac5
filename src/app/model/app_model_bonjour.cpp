#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/bonjour_sync.h"
#include "app/model/scan_controller.h"

namespace quarry {

void AppModel::syncBonjour() {
    if (m_bonjourSync) {
        m_bonjourSync->syncNow();
        return;
    }
    m_scan->applyBonjour([this](const Host& host) { return m_mdns->info(host); });
}

void AppModel::observeBonjour() {
    m_bonjourSync = std::make_unique<BonjourSync>(*m_scan, *m_mdns);
}

} // namespace quarry
