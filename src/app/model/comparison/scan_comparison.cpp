#include "app/model/comparison/scan_comparison.h"

#include "app/model/hosts/host_list_copy.h"
#include "app/model/hosts/scan_hosts.h"
#include "app/platform/disposal.h"
#include "core/model/mac_address.h"

#include <QTimer>

#include <utility>

namespace quarry {

namespace {

// More changes than this between two comparisons are compared whole.
constexpr std::size_t kFollowedChanges = 4096;

// The bytes of the texts a comparison reads or copies of these hosts.
std::size_t textBytes(const std::vector<Host>& hosts) {
    const auto bytes = [](const std::optional<std::string>& text) {
        return text ? text->size() : 0;
    };
    std::size_t total = 0;
    for (const Host& host : hosts) {
        total += host.ip.size() + bytes(host.hostname) + bytes(host.mac) + bytes(host.vendor) +
                 bytes(host.netbiosName) + bytes(host.workgroup) + bytes(host.serviceTitle) +
                 bytes(host.model) + bytes(host.bonjourName);
        for (const std::string& service : host.services) {
            total += service.size();
        }
    }
    return total;
}

} // namespace

ScanComparison::ScanComparison(const ScanHosts& hosts, QObject* parent)
    : QObject(parent), m_hosts(hosts) {
    connect(&hosts, &ScanHosts::hostUpdated, this, &ScanComparison::hostChanged);
    connect(&hosts, &ScanHosts::hostAppended, this, &ScanComparison::hostChanged);
    connect(&hosts, &ScanHosts::hostsReset, this, &ScanComparison::hostsReset);
    connect(&hosts, &ScanHosts::hostsRemoving, this, &ScanComparison::hostsRemoving);
}

ScanComparison::~ScanComparison() {
    m_worker.request_stop();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void ScanComparison::setBaseline(std::optional<ScanSnapshot> baseline) {
    cancelPending();
    dropIndex();
    m_dispose(std::exchange(m_baselineRecords, nullptr));
    m_dispose(std::exchange(m_baseline, nullptr));
    m_baselineTextBytes = 0;
    if (baseline) {
        m_baseline = std::make_shared<const ScanSnapshot>(std::move(*baseline));
        // Only a baseline small enough to be compared at once is measured.
        if (m_baseline->hosts.size() <= computedAtOnce) {
            m_baselineTextBytes = textBytes(m_baseline->hosts);
        }
    }
    emit baselineChanged();
    recompute();
}

void ScanComparison::recompute() {
    if (!m_baseline) {
        cancelPending();
        dropIndex();
        setDiff(std::nullopt);
        return;
    }
    if (computableAtOnce()) {
        cancelPending();
        dropIndex();
        setDiff(SnapshotDiff::compute(m_hosts.all(), *m_baseline));
        return;
    }
    if (computing()) {
        // The copy follows the hosts, and the landing the changes made after it; a list
        // replaced under the worker needs a new copy.
        if (m_pending == Pending::computing && (m_reset || m_tooManyChanges)) {
            compareWhole();
        }
        return;
    }
    if (m_index && m_diff && followChanges()) {
        emit diffChanged();
        return;
    }
    compareWhole();
}

bool ScanComparison::computableAtOnce() const {
    return m_hosts.all().size() + m_baseline->hosts.size() <= computedAtOnce &&
           m_baselineTextBytes <= textBytesComputedAtOnce &&
           textBytes(m_hosts.all()) <= textBytesComputedAtOnce - m_baselineTextBytes;
}

void ScanComparison::clear() {
    cancelPending();
    dropIndex();
    if (m_baseline) {
        m_dispose(std::exchange(m_baselineRecords, nullptr));
        m_dispose(std::exchange(m_baseline, nullptr));
        emit baselineChanged();
    }
    setDiff(std::nullopt);
}

void ScanComparison::dropDiff() {
    cancelPending();
    dropIndex();
    setDiff(std::nullopt);
}

std::optional<HostChange> ScanComparison::change(const Host& host) const {
    if (!m_diff) {
        return std::nullopt;
    }
    const auto& changes = m_diff->changesByAnchor();
    const auto found = changes.find(MACAddress::anchor(host.mac, host.ip));
    return found == changes.end() ? std::nullopt : std::optional(found->second);
}

void ScanComparison::setDiff(std::optional<SnapshotDiff> diff) {
    if (!diff && !m_diff) {
        return;
    }
    if (m_diff && m_diff->changesByAnchor().size() > Disposal::worthAWorker) {
        m_dispose.handOver(std::move(*m_diff));
    }
    m_diff = std::move(diff);
    emit diffChanged();
}

// --- Following the hosts -------------------------------------------------------------------

void ScanComparison::hostChanged(int index) {
    if (!followed() || m_tooManyChanges) {
        return;
    }
    if (m_changed.size() >= kFollowedChanges) {
        m_tooManyChanges = true;
        m_changed = {};
        return;
    }
    m_changed.push_back(static_cast<std::size_t>(index));
}

void ScanComparison::hostsReset() {
    m_reset = true;
}

void ScanComparison::hostsRemoving(const std::vector<std::size_t>& positions) {
    if (m_pending == Pending::copying) {
        return; // the copy follows the removal
    }
    if (m_pending == Pending::computing) {
        m_reset = true; // what the worker compares is no longer the list
        return;
    }
    if (!m_index || !m_diff || m_reset || positions.size() > kFollowedChanges) {
        dropIndex(); // the next comparison is a whole one
        return;
    }
    if (!followChanges() || !m_index->removing(m_hosts.all(), positions)) {
        dropIndex();
    }
}

bool ScanComparison::followChanges() {
    std::optional<ComparisonIndex::Patch> patch;
    if (!m_tooManyChanges && !m_reset) {
        patch = m_index->follow(m_hosts.all(), std::exchange(m_changed, {}));
    }
    if (!patch) {
        dropIndex();
        return false;
    }
    for (auto& [anchor, change] : *patch) {
        m_diff->setChange(anchor, std::move(change));
    }
    return true;
}

// --- Comparing whole -----------------------------------------------------------------------

void ScanComparison::compareWhole() {
    cancelPending();
    dropIndex();
    setDiff(std::nullopt);
    m_pending = Pending::copying;
    startCopy(m_generation);
}

void ScanComparison::startCopy(std::uint64_t generation) {
    if (generation != m_generation) {
        return;
    }
    // The worker of an overtaken comparison frees its copy first.
    if (m_workerEnded && !m_workerEnded->load()) {
        QTimer::singleShot(5, this, [this, generation] { startCopy(generation); });
        return;
    }
    m_copy = std::make_unique<HostListCopy>(m_hosts, [this, generation](std::vector<Host> hosts) {
        if (generation == m_generation) {
            startWorker(std::move(hosts));
        }
    });
}

void ScanComparison::startWorker(std::vector<Host> hosts) {
    // The copy is the list as it stands: what changes from now on is followed at the landing.
    m_pending = Pending::computing;
    m_changed = {};
    m_tooManyChanges = false;
    m_reset = false;
    auto copy = std::make_shared<const std::vector<Host>>(std::move(hosts));
    auto ended = std::make_shared<std::atomic<bool>>(false);
    m_workerEnded = ended;
    m_worker = std::jthread([this, generation = m_generation, copy = std::move(copy),
                             baseline = m_baseline, records = m_baselineRecords, ended,
                             previous = std::move(m_worker)](std::stop_token stop) mutable {
        if (previous.joinable()) {
            previous.join();
        }
        std::shared_ptr<Outcome> outcome;
        if (!stop.stop_requested()) {
            if (!records) {
                records = ComparisonIndex::baselineOf(baseline);
            }
            auto index = ComparisonIndex::build(*copy, records);
            auto diff = index.wholeDiff(*copy);
            outcome = std::make_shared<Outcome>(
                Outcome{diff ? std::move(*diff) : SnapshotDiff::compute(*copy, *baseline),
                        std::move(index)});
        }
        copy = nullptr;
        records = nullptr;
        baseline = nullptr;
        if (stop.stop_requested()) {
            outcome = nullptr;
        }
        Disposal::giveBackHere();
        ended->store(true);
        if (outcome) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, outcome]() mutable { land(generation, std::move(outcome)); },
                Qt::QueuedConnection);
        }
    });
}

void ScanComparison::land(std::uint64_t generation, std::shared_ptr<Outcome> outcome) {
    if (generation != m_generation) {
        m_dispose(std::move(outcome));
        return;
    }
    m_pending = Pending::none;
    if (m_reset || m_tooManyChanges) {
        m_dispose(std::move(outcome));
        compareWhole();
        return;
    }
    m_baselineRecords = outcome->index.baseline();
    m_index = std::move(outcome->index);
    m_diff = std::move(outcome->diff);
    m_dispose(std::move(outcome));
    if (!m_changed.empty() && !followChanges()) {
        compareWhole();
        return;
    }
    emit diffChanged();
}

void ScanComparison::cancelPending() {
    ++m_generation;
    m_worker.request_stop();
    m_pending = Pending::none;
    if (m_copy) {
        if (auto copied = m_copy->abandon(); !copied.empty()) {
            m_dispose.handOver(std::move(copied));
        }
        m_copy.reset();
    }
}

void ScanComparison::dropIndex() {
    if (m_index) {
        m_dispose.handOver(std::move(*m_index));
        m_index.reset();
    }
    m_changed = {};
    m_tooManyChanges = false;
    m_reset = false;
}

} // namespace quarry
