#include "app/model/scan_controller.h"

namespace quarry {

// What the device list shows of the hosts: filters, search and order. Nothing is cached but
// the sorter's collation keys; every read of the list starts from the current state.

void ScanController::setShowDeadHosts(bool show) {
    if (show == m_filter.showDeadHosts) {
        return;
    }
    m_filter.showDeadHosts = show;
    emit showDeadHostsChanged();
    emit filteredHostsChanged();
}

void ScanController::setFilterFlag(bool HostFilter::*flag, bool on) {
    if (m_filter.*flag == on) {
        return;
    }
    m_filter.*flag = on;
    emit scopeFiltersChanged();
    emit filteredHostsChanged();
}

void ScanController::setFilterHasOpenPorts(bool on) {
    setFilterFlag(&HostFilter::hasOpenPorts, on);
}

void ScanController::setFilterHasLabel(bool on) {
    setFilterFlag(&HostFilter::hasLabel, on);
}

void ScanController::setFilterHasVendor(bool on) {
    setFilterFlag(&HostFilter::hasVendor, on);
}

void ScanController::setFilterIdentifiedDevice(bool on) {
    setFilterFlag(&HostFilter::identifiedDevice, on);
}

void ScanController::setFilterService(std::optional<std::string> service) {
    if (service == m_filter.service) {
        return;
    }
    m_filter.service = std::move(service);
    emit scopeFiltersChanged();
    emit filteredHostsChanged();
}

void ScanController::setSearchQuery(std::string query) {
    if (query == m_filter.searchQuery) {
        return;
    }
    m_filter.searchQuery = std::move(query);
    emit searchQueryChanged();
    emit filteredHostsChanged();
}

void ScanController::setSortOrder(SortOrder order) {
    if (order == m_sortOrder) {
        return;
    }
    m_sortOrder = std::move(order);
    emit sortOrderChanged();
    emit filteredHostsChanged();
}

std::vector<std::size_t> ScanController::filteredPositions() const {
    auto positions = m_filter.select(m_hosts, m_labels);
    m_sorter.sort(m_hosts, positions, m_sortOrder);
    return positions;
}

std::vector<Host> ScanController::filteredHosts() const {
    const auto positions = filteredPositions();
    std::vector<Host> shown;
    shown.reserve(positions.size());
    for (const std::size_t position : positions) {
        shown.push_back(m_hosts[position]);
    }
    return shown;
}

bool ScanController::showsDiscoveryEmptyState() const {
    return m_filter.select(m_hosts, m_labels).empty() && !hasActiveScopeFilters() &&
           m_filter.searchQuery.empty() && m_aliveCount == 0;
}

void ScanController::clearScopeFilters() {
    setFilterHasOpenPorts(false);
    setFilterHasLabel(false);
    setFilterHasVendor(false);
    setFilterIdentifiedDevice(false);
    setFilterService(std::nullopt);
}

} // namespace quarry
