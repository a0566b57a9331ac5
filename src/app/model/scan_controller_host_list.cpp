#include "app/model/scan_controller.h"

namespace quarry {

// What the device list shows of the hosts: filters, search and order. The shown list is kept
// between reads (ShownHostList); every change below tells it what it must do again.

void ScanController::setShowDeadHosts(bool show) {
    if (show == m_filter.showDeadHosts) {
        return;
    }
    m_filter.showDeadHosts = show;
    if (show) {
        listUnanswered();
    }
    m_shown.filterChanged();
    emit showDeadHostsChanged();
    emit filteredHostsChanged(ShownListChange::rule);
}

void ScanController::setFilterFlag(bool HostFilter::*flag, bool on) {
    if (m_filter.*flag == on) {
        return;
    }
    m_filter.*flag = on;
    m_shown.filterChanged();
    emit scopeFiltersChanged();
    emit filteredHostsChanged(ShownListChange::rule);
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
    emit filteredHostsChanged(ShownListChange::rule);
}

void ScanController::setSearchQuery(std::string query) {
    if (query == m_filter.searchQuery) {
        return;
    }
    m_filter.searchQuery = std::move(query);
    m_shown.filterChanged();
    emit searchQueryChanged();
    emit filteredHostsChanged(ShownListChange::rule);
}

void ScanController::setSortOrder(SortOrder order) {
    if (order == m_sortOrder) {
        return;
    }
    m_sortOrder = std::move(order);
    m_shown.orderChanged();
    emit sortOrderChanged();
    emit filteredHostsChanged(ShownListChange::rule);
}

void ScanController::followLabels() {
    m_shown.filterChanged();
    emit filteredHostsChanged(ShownListChange::rule);
}

std::vector<std::size_t> ScanController::filteredPositions() const {
    return m_shown.positions(m_hosts, m_filter, m_labels.table(), m_sortOrder);
}

ShownHostList::Rules ScanController::shownListRules() const {
    return {m_filter, m_labels.table(), m_sortOrder};
}

std::size_t ScanController::filteredCount() const {
    return m_shown.positions(m_hosts, m_filter, m_labels.table(), m_sortOrder).size();
}

std::vector<Host> ScanController::filteredHosts() const {
    const auto& positions = m_shown.positions(m_hosts, m_filter, m_labels.table(), m_sortOrder);
    std::vector<Host> shown;
    shown.reserve(positions.size());
    for (const std::size_t position : positions) {
        shown.push_back(m_hosts[position]);
    }
    return shown;
}

bool ScanController::showsDiscoveryEmptyState() const {
    // A list that a scope filter or the search empties says so itself, with a way back; one
    // that shows nothing otherwise (nothing found yet, or only unanswered addresses hidden) is
    // the welcome view's.
    if (hasActiveScopeFilters() || !m_filter.searchQuery.empty()) {
        return false;
    }
    return filteredCount() == 0;
}

void ScanController::clearScopeFilters() {
    setFilterHasOpenPorts(false);
    setFilterHasLabel(false);
    setFilterHasVendor(false);
    setFilterIdentifiedDevice(false);
    setFilterService(std::nullopt);
}

} // namespace quarry
