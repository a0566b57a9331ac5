#include "app/model/run/bonjour_sync.h"

#include "app/bonjour/mdns_discovery.h"
#include "app/model/list/removed_positions.h"
#include "app/model/run/scan_controller.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <numeric>

namespace quarry {

namespace {

// The pass over every host goes a step at a time, for about this long a turn.
constexpr std::size_t kSweepStep = 1024;
constexpr auto kSweepSliceTime = std::chrono::milliseconds(8);

} // namespace

BonjourSync::BonjourSync(ScanController& scan, MDNSDiscovery& mdns, QObject* parent)
    : QObject(parent), m_scan(scan), m_mdns(mdns), m_models(mdns.deviceInfoModels()) {
    connect(&m_mdns, &MDNSDiscovery::servicesChangedAt, this, &BonjourSync::servicesChanged);
    connect(&m_mdns, &MDNSDiscovery::deviceInfoModelsChanged, this, &BonjourSync::modelsChanged);
    connect(&m_scan.hosts(), &ScanHosts::hostAppended, this, &BonjourSync::hostChanged);
    connect(&m_scan.hosts(), &ScanHosts::hostUpdated, this, &BonjourSync::hostChanged);
    connect(&m_scan.hosts(), &ScanHosts::hostsReset, this, &BonjourSync::hostsReplaced);
    connect(&m_scan.hosts(), &ScanHosts::hostsRemoved, this, &BonjourSync::hostsRemoved);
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

void BonjourSync::hostsRemoved(const std::vector<std::size_t>& positions) {
    // What the browser says of the others is unchanged.
    const RemovedPositions removed(positions);
    removed.follow(m_positions);
    removed.eraseFrom(m_alive);
    if (m_sweptTo) {
        m_sweptTo = removed.shifted(*m_sweptTo);
    }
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
    if (std::exchange(m_everyHost, false)) {
        m_sweptTo = 0; // the sweep covers the hosts changed before it
        m_positions.clear();
    }
    if (!m_sweptTo && m_positions.empty() && m_addresses.empty()) {
        return;
    }
    std::vector<std::size_t> positions = std::exchange(m_positions, {});
    const std::set<std::string> addresses = std::exchange(m_addresses, {});
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    auto all = positions;
    const auto listed = m_scan.hosts().positionsOf(addresses);
    all.insert(all.end(), listed.begin(), listed.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    apply(all);
    retryWhereFoundAlive(positions);
    sweepOn();
}

void BonjourSync::sweepOn() {
    if (!m_sweptTo) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + kSweepSliceTime;
    std::vector<std::size_t> slice;
    while (*m_sweptTo < m_scan.hosts().all().size()) {
        const std::size_t end = std::min(m_scan.hosts().all().size(), *m_sweptTo + kSweepStep);
        slice.resize(end - *m_sweptTo);
        std::iota(slice.begin(), slice.end(), *m_sweptTo);
        m_sweptTo = end;
        apply(slice);
        retryWhereFoundAlive(slice);
        if (std::chrono::steady_clock::now() >= until) {
            break;
        }
    }
    if (*m_sweptTo < m_scan.hosts().all().size()) {
        schedule(); // the rest in later turns, between the window's other events
        return;
    }
    m_sweptTo.reset();
}

void BonjourSync::apply(const std::vector<std::size_t>& positions) {
    if (positions.empty()) {
        return;
    }
    m_applying = true;
    m_scan.applyBonjour([this](const Host& host) { return m_mdns.info(host); }, positions);
    m_applying = false;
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
