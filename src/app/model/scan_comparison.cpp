#include "app/model/scan_comparison.h"

#include "core/model/mac_address.h"

namespace quarry {

ScanComparison::ScanComparison(const std::vector<Host>& hosts, QObject* parent)
    : QObject(parent), m_hosts(hosts) {}

void ScanComparison::setBaseline(std::optional<ScanSnapshot> baseline) {
    m_baseline = std::move(baseline);
    emit baselineChanged();
    recompute();
}

void ScanComparison::recompute() {
    setDiff(m_baseline ? std::optional(SnapshotDiff::compute(m_hosts, *m_baseline)) : std::nullopt);
}

void ScanComparison::clear() {
    if (m_baseline) {
        m_baseline.reset();
        emit baselineChanged();
    }
    setDiff(std::nullopt);
}

void ScanComparison::dropDiff() {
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
    m_diff = std::move(diff);
    emit diffChanged();
}

} // namespace quarry
