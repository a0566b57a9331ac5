#include "app/model/bonjour_sync.h"

#include "app/bonjour/mdns_discovery.h"
#include "app/model/scan_controller.h"

#include <QMetaObject>

#include <algorithm>
#include <numeric>

namespace quarry {

BonjourSync::BonjourSync(ScanController& scan, MDNSDiscovery& mdns, QObject* parent)
    : QObject(parent), m_scan(scan), m_mdns(mdns), m_models(mdns.deviceInfoModels()) {
    connect(&m_mdns, &MDNSDiscovery::servicesChangedAt, this, &BonjourSync::servicesChanged);
    connect(&m_mdns, &MDNSDiscovery::deviceInfoModelsChanged, this, &BonjourSync::modelsChanged);
    connect(&m_scan.hosts(), &ScanHosts::hostAppended, this, &BonjourSync::hostChanged);
    connect(&m_scan.hosts(), &ScanHosts::hostUpdated, this, &BonjourSync::hostChanged);
    connect(&m_scan.hosts(), &ScanHosts::hostsReset, this, &BonjourSync::hostsReplaced);
    connect(&m_scan.hosts(), &ScanHosts::eventsFolded, this, &BonjourSync::syncNow);
}

void BonjourSync::hostChanged(int index) {
    if (m_applying || m_everyHost) {
        return; // its own writes change nothing the browser says
    }
    m_positions.push_back(static_cast<std::size_t>(index));
    if (!m_scan.hosts().isFoldingEvents()) {
        schedule(); // a run's hosts are synchronised at the end of the turn that brought them
    }
}

void BonjourSync::hostsReplaced() {
    m_alive.clear();
    m_everyHost = true;
    m_positions.clear();
    schedule();
}

void BonjourSync::servicesChanged(const std::set<std::string>& addresses) {
    if (addresses.empty()) {
        return;
    }
    m_addresses.insert(addresses.begin(), addresses.end());
    schedule();
}

void BonjourSync::modelsChanged() {
    if (m_mdns.deviceInfoModels() == m_models) {
        return;
    }
    m_models = m_mdns.deviceInfoModels();
    // Any host's name may be the key of a model.
    m_everyHost = true;
    m_positions.clear();
    schedule();
}

void BonjourSync::schedule() {
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    // Queued with this object as context: gone by then, the call is dropped.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scheduled = false;
            syncNow();
        },
        Qt::QueuedConnection);
}

void BonjourSync::syncNow() {
    if (!m_everyHost && m_positions.empty() && m_addresses.empty()) {
        return;
    }
    const bool everyHost = std::exchange(m_everyHost, false);
    std::vector<std::size_t> positions = std::exchange(m_positions, {});
    const std::set<std::string> addresses = std::exchange(m_addresses, {});
    const auto lookup = [this](const Host& host) { return m_mdns.info(host); };

    m_applying = true;
    if (everyHost) {
        positions.resize(m_scan.hosts().all().size());
        std::iota(positions.begin(), positions.end(), std::size_t{0});
        m_scan.applyBonjour(lookup);
    } else {
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        auto all = positions;
        const auto listed = m_scan.hosts().positionsOf(addresses);
        all.insert(all.end(), listed.begin(), listed.end());
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        m_scan.applyBonjour(lookup, all);
    }
    m_applying = false;
    retryWhereFoundAlive(positions);
}

void BonjourSync::retryWhereFoundAlive(const std::vector<std::size_t>& positions) {
    const auto& hosts = m_scan.hosts().all();
    m_alive.resize(hosts.size());
    for (const std::size_t i : positions) {
        if (i >= hosts.size()) {
            continue;
        }
        const bool alive = hosts[i].status == Host::Status::alive;
        if (alive && !m_alive[i]) {
            m_mdns.retryResolutions(hosts[i].ip);
        }
        m_alive[i] = alive;
    }
}

} // namespace quarry
