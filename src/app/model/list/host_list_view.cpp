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
    followRules(true);
    if (deadHostRule) {
        emit showDeadHostsChanged();
    } else {
        emit scopeFiltersChanged();
    }
    announceRules();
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
    followRules(true);
    emit scopeFiltersChanged();
    announceRules();
}

void HostListView::setSearchQuery(std::string query) {
    if (query == m_filter.searchQuery) {
        return;
    }
    m_filter.searchQuery = std::move(query);
    followRules(true);
    emit searchQueryChanged();
    announceRules();
}

void HostListView::setSortChoice(SortChoice choice) {
    if (choice == m_sortChoice) {
        return;
    }
    m_sortChoice = choice;
    m_sortOrder = choice.order();
    followRules(false);
    emit sortChoiceChanged();
    announceRules();
}

void HostListView::toggleSort(SortKey key) {
    setSortChoice(m_sortChoice.toggled(key));
}

void HostListView::setOffThreadFrom(std::size_t hosts) {
    m_shown.setOffThreadFrom(hosts);
}

void HostListView::followRules(bool filterChanged) {
    const auto following =
        m_shown.followRules(m_hosts, shownListRules(), [this](std::uint64_t made) {
            // From the worker: the list lands on this thread, unless superseded meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, made] {
                    if (m_shown.land(made)) {
                        emit filteredHostsChanged(ShownListChange::rule);
                    }
                },
                Qt::QueuedConnection);
        });
    m_listFollows = following != ShownHostList::Following::offThread;
    if (following == ShownHostList::Following::atNextRead) {
        if (filterChanged) {
            m_shown.filterChanged();
        } else {
            m_shown.orderChanged();
        }
    }
}

void HostListView::announceRules() {
    // A list made on a worker says so when it lands.
    if (m_listFollows) {
        emit filteredHostsChanged(ShownListChange::rule);
    }
}

void HostListView::hostsChanging() {
    m_shown.hostsChanging();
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
