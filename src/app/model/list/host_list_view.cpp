#include "app/model/list/host_list_view.h"

#include "app/model/labels/host_labels.h"

namespace quarry {

// The shown list is kept between reads (ShownHostList); every change below tells it what it must
// do again.

HostListView::HostListView(const std::vector<Host>& hosts, const DeviceLabels& labels,
                           std::function<void()> revealUnanswered, SharingLabel sharingLabel,
                           QObject* parent)
    : QObject(parent), m_hosts(hosts), m_labels(labels),
      m_revealUnanswered(std::move(revealUnanswered)), m_sharingLabel(std::move(sharingLabel)) {
    // Before any view: the shown list is brought up to date before they hear of new labels.
    connect(&m_labels, &DeviceLabels::changed, this, &HostListView::followLabels);
}

void HostListView::usePreferences(std::shared_ptr<PreferencesStore> store) {
    m_preferences = std::move(store);
    for (const StoredFilterFlag& stored : kStoredFlags) {
        setFilterFlag(stored.flag, stored.setting.read(*m_preferences));
    }
}

void HostListView::chooseFilterFlag(const StoredFilterFlag& stored, bool on) {
    if (m_preferences) {
        stored.setting.write(*m_preferences, on);
    }
    setFilterFlag(stored.flag, on);
}

void HostListView::chooseShowDeadHosts(bool shown) {
    chooseFilterFlag(showDeadFlag, shown);
}

void HostListView::setShowDeadHosts(bool show) {
    setFilterFlag(&HostFilter::showDeadHosts, show);
}

void HostListView::setFilterFlag(bool HostFilter::*flag, bool on) {
    if (m_filter.*flag == on) {
        return;
    }
    m_filter.*flag = on;
    // The dead-host rule is no scope filter: it has its own signal, and hosts set aside while
    // hidden come back first.
    const bool deadHostRule = flag == &HostFilter::showDeadHosts;
    if (deadHostRule && on) {
        m_revealUnanswered();
    }
    m_shown.filterChanged();
    if (deadHostRule) {
        emit showDeadHostsChanged();
    } else {
        emit scopeFiltersChanged();
    }
    emit filteredHostsChanged(ShownListChange::rule);
}

void HostListView::setFilterHasOpenPorts(bool on) {
    setFilterFlag(&HostFilter::hasOpenPorts, on);
}

void HostListView::setFilterHasLabel(bool on) {
    setFilterFlag(&HostFilter::hasLabel, on);
}

void HostListView::setFilterHasVendor(bool on) {
    setFilterFlag(&HostFilter::hasVendor, on);
}

void HostListView::setFilterIdentifiedDevice(bool on) {
    setFilterFlag(&HostFilter::identifiedDevice, on);
}

void HostListView::setFilterService(std::optional<std::string> service) {
    if (service == m_filter.service) {
        return;
    }
    m_filter.service = std::move(service);
    m_shown.filterChanged();
    emit scopeFiltersChanged();
    emit filteredHostsChanged(ShownListChange::rule);
}

void HostListView::setSearchQuery(std::string query) {
    if (query == m_filter.searchQuery) {
        return;
    }
    m_filter.searchQuery = std::move(query);
    m_shown.filterChanged();
    emit searchQueryChanged();
    emit filteredHostsChanged(ShownListChange::rule);
}

void HostListView::setSortChoice(SortChoice choice) {
    if (choice == m_sortChoice) {
        return;
    }
    m_sortChoice = choice;
    m_sortOrder = choice.order();
    m_shown.orderChanged();
    emit sortChoiceChanged();
    emit filteredHostsChanged(ShownListChange::rule);
}

void HostListView::toggleSort(SortKey key) {
    setSortChoice(m_sortChoice.toggled(key));
}

void HostListView::hostAppended(std::size_t position) {
    m_shown.hostAppended(position, m_hosts[position]);
}

void HostListView::hostUpdated(std::size_t position) {
    m_shown.hostUpdated(position, m_hosts[position]);
}

void HostListView::hostsRemoved(const RemovedPositions& removed) {
    m_shown.hostsRemoved(removed);
}

void HostListView::hostsReplaced() {
    m_shown.hostsReplaced(m_hosts);
}

void HostListView::hostsReplaced(HostSorter keys, std::optional<ShownHostList::Prepared> prepared) {
    m_shown.hostsReplaced(std::move(keys), std::move(prepared));
}

void HostListView::hostsChanged(ShownListChange change) {
    emit filteredHostsChanged(change);
}

void HostListView::followLabels() {
    if (const Host* edited = m_labels.editedAlone()) {
        m_shown.hostLabelChanged(m_sharingLabel ? m_sharingLabel(*edited)
                                                : HostLabels::sharingLabel(*edited, m_hosts),
                                 *edited);
    } else {
        m_shown.labelsChanged();
    }
    emit filteredHostsChanged(ShownListChange::rule);
}

const std::vector<std::size_t>& HostListView::filteredPositions() const {
    return m_shown.positions(m_hosts, m_filter, m_labels.table(), m_sortOrder);
}

ShownHostList::Rules HostListView::shownListRules() const {
    return {m_filter, m_labels.table(), m_sortOrder};
}

std::optional<ShownHostList::Rows> HostListView::takePreparedRows() {
    filteredPositions(); // brought up to date first: a change since drops them
    return m_shown.takeRows();
}

std::size_t HostListView::filteredCount() const {
    return m_shown.positions(m_hosts, m_filter, m_labels.table(), m_sortOrder).size();
}

std::vector<Host> HostListView::filteredHosts() const {
    const auto& positions = m_shown.positions(m_hosts, m_filter, m_labels.table(), m_sortOrder);
    std::vector<Host> shown;
    shown.reserve(positions.size());
    for (const std::size_t position : positions) {
        shown.push_back(m_hosts[position]);
    }
    return shown;
}

bool HostListView::showsDiscoveryEmptyState() const {
    // A list that a scope filter or the search empties says so itself, with a way back; one
    // that shows nothing otherwise (nothing found yet, or only unanswered addresses hidden) is
    // the welcome view's.
    if (isNarrowed()) {
        return false;
    }
    return filteredCount() == 0;
}

void HostListView::clearScopeFilters() {
    setFilterHasOpenPorts(false);
    setFilterHasLabel(false);
    setFilterHasVendor(false);
    setFilterIdentifiedDevice(false);
    setFilterService(std::nullopt);
}

} // namespace quarry
