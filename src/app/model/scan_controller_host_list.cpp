#include "app/model/scan_controller.h"

namespace quarry {

// What the device list shows of the hosts: filters, search and order. The shown list is kept
// between reads (ShownHostList); every change below tells it what it must do again.

void ScanController::setShowDeadHosts(bool show) {
    if (show == m_filter.showDeadHosts) {
        return;
    }
    m_filter.showDeadHosts = show;
    m_shown.filterChanged();
    emit showDeadHostsChanged();
    emit filteredHostsChanged();
}

void ScanController::setFilterFlag(bool HostFilter::*flag, bool on) {
    if (m_filter.*flag == on) {
        return;
    }
    m_filter.*flag = on;
    m_shown.filterChanged();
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
    m_shown.filterChanged();
    emit scopeFiltersChanged();
    emit filteredHostsChanged();
}

void ScanController::setSearchQuery(std::string query) {
    if (query == m_filter.searchQuery) {
        return;
    }
    m_filter.searchQuery = std::move(query);
    m_shown.filterChanged();
    emit searchQueryChanged();
    emit filteredHostsChanged();
}

void ScanController::setSortOrder(SortOrder order) {
    if (order == m_sortOrder) {
        return;
    }
    m_sortOrder = std::move(order);
    m_shown.orderChanged();
    emit sortOrderChanged();
    emit filteredHostsChanged();
}

std::vector<std::size_t> ScanController::filteredPositions() const {
    return m_shown.positions(m_hosts, m_filter, m_labels, m_sortOrder);
}

std::size_t ScanController::filteredCount() const {
    return m_shown.positions(m_hosts, m_filter, m_labels, m_sortOrder).size();
}

std::vector<Host> ScanController::filteredHosts() const {
    const auto& positions = m_shown.positions(m_hosts, m_filter, m_labels, m_sortOrder);
    std::vector<Host> shown;
    shown.reserve(positions.size());
    for (const std::size_t position : positions) {
        shown.push_back(m_hosts[position]);
    }
    return shown;
}

bool ScanController::showsDiscoveryEmptyState() const {
    if (hasActiveScopeFilters() || !m_filter.searchQuery.empty() || m_aliveCount > 0) {
        return false;
    }
    // With neither scope filter nor search, the list shows every host but the dead ones, or
    // every host with showDeadHosts: the counts say whether it is empty.
    const auto shown = m_hosts.size() - (m_filter.showDeadHosts ? 0 : std::size_t(m_deadCount));
    return shown == 0;
}

void ScanController::clearScopeFilters() {
    setFilterHasOpenPorts(false);
    setFilterHasLabel(false);
    setFilterHasVendor(false);
    setFilterIdentifiedDevice(false);
    setFilterService(std::nullopt);
}

} // namespace quarry
