#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/run/bonjour_sync.h"
#include "app/model/run/scan_controller.h"

namespace quarry {

void AppModel::syncBonjour() {
    if (m_bonjourSync) {
        // It follows the hosts itself, at the end of the turn that replaced them: a large open
        // hands its hosts to the list in one stretch and its Bonjour findings in the next.
        return;
    }
    m_scan->applyBonjour([this](const Host& host) { return m_mdns->info(host); });
}

void AppModel::observeBonjour() {
    m_bonjourSync = std::make_unique<BonjourSync>(*m_scan, *m_mdns);
}

} // namespace quarry
