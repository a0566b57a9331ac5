#pragma once

#include "app/model/list/host_filter.h"
#include "app/model/list/host_sort_order.h"
#include "app/model/list/shown_host_list.h"
#include "app/model/list/sort_choice.h"
#include "app/model/stored/device_labels.h"
#include "app/model/stored/setting.h"
#include "core/model/host.h"
#include "core/model/persisted_store.h"

#include <QObject>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

class ScanHosts;

// What the device list shows of the scan's hosts: the filters, the search, the order and the
// shown list they give. The views read and change the list here; the hosts and their labels stay
// the owner's (ScanHosts), which reports every change of its hosts. Main thread only.
class HostListView : public QObject {
    Q_OBJECT

public:
    // How the shown list (filteredPositions) may have moved, from the cheapest to follow to the
    // dearest.
    enum class ShownListChange {
        hostsEdited,   // hosts appended or changed in place
        hostsReplaced, // the host list replaced or cut: positions mean nothing any more
        rule,          // a filter, the search, the order or the labels
    };
    Q_ENUM(ShownListChange)

    // `hosts` and `labels` are the owner's and outlive this list. `revealUnanswered` lists the
    // addresses the owner keeps aside while unanswered hosts are hidden; it runs once the list
    // shows such hosts, before anyone hears of it. `sharingLabel` gives the positions of the
    // hosts whose label may change with that of a host, as HostLabels::sharingLabel does (which
    // reads every host) when none is given.
    using SharingLabel = std::function<std::vector<std::size_t>(const Host&)>;
    HostListView(const std::vector<Host>& hosts, const DeviceLabels& labels,
                 std::function<void()> revealUnanswered, SharingLabel sharingLabel = {},
                 QObject* parent = nullptr);

    // --- Preferences -----------------------------------------------------------------------
    // A filter flag the list keeps in the preferences: the flag and the setting it is stored
    // under. Another stored flag is one more constant, its row in kStoredFlags (read by
    // usePreferences) and a choose function that calls chooseFilterFlag.
    struct StoredFilterFlag {
        bool HostFilter::*flag;
        Setting<bool> setting;
    };
    static constexpr StoredFilterFlag showDeadFlag{
        &HostFilter::showDeadHosts, booleanReadingSetting("quarrymap.showDead", false)};
    static constexpr Setting<bool> showDeadSetting = showDeadFlag.setting;
    static constexpr std::array kStoredFlags{showDeadFlag};
    // Follows the choices `store` holds now and writes them there from now on.
    void usePreferences(std::shared_ptr<PreferencesStore> store);
    // Stores the choice, also when unchanged, and follows it; setShowDeadHosts follows a value
    // without storing it.
    void chooseShowDeadHosts(bool shown);

    // --- Filters, search and order ----------------------------------------------------------
    // Each setter stores and notifies; none resets another. A run, a reopened scan or a
    // removal of hosts leaves them as they are.
    bool showDeadHosts() const { return m_filter.showDeadHosts; }
    void setShowDeadHosts(bool show);
    void setFilterHasOpenPorts(bool on);
    void setFilterHasLabel(bool on);
    void setFilterHasVendor(bool on);
    void setFilterIdentifiedDevice(bool on);
    void setFilterService(std::optional<std::string> service);
    // A rule changed on a list of at least this many hosts makes its list on a worker
    // (ShownHostList::kOffThreadFrom unless changed, as tests do with a few hosts).
    void setOffThreadFrom(std::size_t hosts);
    // The whole filter the setters above change: each flag is read there.
    const HostFilter& filter() const { return m_filter; }
    const std::string& searchQuery() const { return m_filter.searchQuery; }
    void setSearchQuery(std::string query);
    // The order is the sort choice's, which the column headers change and show.
    const SortChoice& sortChoice() const { return m_sortChoice; }
    void setSortChoice(SortChoice choice);
    // A click on a column header: the active column flips, another starts ascending.
    void toggleSort(SortKey key);
    const SortOrder& sortOrder() const { return m_sortOrder; }

    // --- The shown list ---------------------------------------------------------------------
    // The hosts the list shows, in its order: the dead-host rule, the scope filters and the
    // search, then sortOrder. Always what the current state gives; the result is kept and
    // brought up to date at the next read, so every reader after one change shares one pass.
    std::vector<Host> filteredHosts() const;
    // The same list as positions into the owner's hosts, for views that copy nothing. Valid
    // until the next change of the hosts or of what the list follows.
    const std::vector<std::size_t>& filteredPositions() const;
    // What that list follows besides the hosts: a saved scan being read makes its list with
    // them, off the main thread.
    ShownHostList::Rules shownListRules() const;
    // The rows of that list made off the main thread with a replaced host list, once, if
    // filteredPositions() still gives that list: a view of it takes them instead of reading
    // every shown host.
    std::optional<ShownHostList::Rows> takePreparedRows();
    std::size_t filteredCount() const;
    bool hasActiveScopeFilters() const { return m_filter.hasActiveScopeFilters(); }
    // Whether a scope filter or the search hides hosts, so that the list shows fewer than
    // there are: what the welcome view, the empty list's message and the count all ask.
    bool isNarrowed() const { return m_filter.narrows(); }
    // One name per active scope filter, in the current language.
    std::vector<std::string> activeFilterNames() const { return m_filter.activeFilterNames(); }
    // The list shows nothing, and not because a scope filter or the search hides what there is:
    // the welcome view stands in for it.
    bool showsDiscoveryEmptyState() const;
    // Turns the five scope filters off; showDeadHosts, the search and the order stay.
    void clearScopeFilters();

signals:
    void showDeadHostsChanged();
    void scopeFiltersChanged();
    void searchQueryChanged();
    void sortChoiceChanged();
    // What the list shows may have changed: anything filteredHosts() reads (hosts, a filter, the
    // search, the order, the labels) has. The one signal a view of the list follows; for hosts
    // it comes just before ScanHosts::hostsChanged. For new rules on a large list it comes once
    // their list, made on a worker, lands (takePreparedRows gives its rows); reads give the list
    // as it was until then.
    void filteredHostsChanged(HostListView::ShownListChange change);

private:
    // The owner of the hosts reports their changes (ShownHostList says what each one costs).
    friend class ScanHosts;
    void hostAppended(std::size_t position);
    void hostUpdated(std::size_t position);
    void hostsRemoved(const RemovedPositions& removed);
    // The host list is about to change in any way (a worker may be reading it).
    void hostsChanging();
    // The shown list's own sorter makes the keys: texts it collated before are not collated
    // again.
    void hostsReplaced();
    // With the hosts' sort keys, and maybe their list, made beforehand.
    void hostsReplaced(HostSorter keys, std::optional<ShownHostList::Prepared> prepared);
    // Sends filteredHostsChanged for changes of hosts the owner announces.
    void hostsChanged(ShownListChange change);

    // Stores the choice, when the list has a store, and follows it.
    void chooseFilterFlag(const StoredFilterFlag& stored, bool on);
    // Follows `on` for `flag` without storing it.
    void setFilterFlag(bool HostFilter::*flag, bool on);
    // The labels changed: hosts may be shown or hidden, or move.
    void followLabels();
    // A filter, the search or the order changed: the shown list follows at the next read, or
    // on a worker for a large list.
    void followRules(bool filterChanged);
    // Sends filteredHostsChanged for new rules, unless a worker makes their list.
    void announceRules();

    const std::vector<Host>& m_hosts;
    const DeviceLabels& m_labels;
    std::function<void()> m_revealUnanswered;
    SharingLabel m_sharingLabel;
    std::shared_ptr<PreferencesStore> m_preferences;
    HostFilter m_filter;
    SortChoice m_sortChoice;
    SortOrder m_sortOrder = m_sortChoice.order();
    // Whether the list follows the last new rules without a worker.
    bool m_listFollows = true;
    mutable ShownHostList m_shown;
};

} // namespace quarry
