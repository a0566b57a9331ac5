#pragma once

#include "app/model/hosts/host_index.h"
#include "app/model/hosts/saved_scan.h"
#include "app/model/hosts/selected_positions.h"
#include "app/model/hosts/unanswered_addresses.h"
#include "app/model/list/host_list_view.h"
#include "app/model/stored/device_labels.h"
#include "app/platform/disposal.h"
#include "core/model/host.h"
#include "core/model/uuid.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quarry {

// The hosts of the scan controller's run or saved scan, which of them are selected, and the
// signals that tell the views of each change. The controller writes them; what the device list
// shows of them is its HostListView, kept here in step with every write. Main thread only.
class ScanHosts : public QObject {
    Q_OBJECT

public:
    // `labels` are the owner's and outlive these hosts; the list of what is shown reads them.
    explicit ScanHosts(const DeviceLabels& labels, QObject* parent = nullptr);

    // In the order in which each address first reported. Addresses a run reported only as
    // unanswered (a bare `dead` record) are kept aside while the list hides them: they follow
    // these hosts, count in listedCount() and the saved scan, and become hosts of their own when
    // the list shows unanswered addresses or another host must come after them.
    const std::vector<Host>& all() const { return m_hosts; }
    // Appends the addresses kept aside, as the bare records listedCount() counts after all().
    void appendKeptAside(std::vector<Host>& records) const;
    // The addresses kept aside, in the order appendKeptAside gives them.
    const UnansweredAddresses& keptAside() const { return m_unanswered; }
    // Every address listed, those kept aside included.
    std::size_t listedCount() const { return m_hosts.size() + m_unanswered.size(); }
    // A copy of the host listed under `ip` (the later one when two share it), or nothing. An
    // address kept aside gives its bare `dead` record, under a nil id.
    std::optional<Host> byAddress(const std::string& ip) const;
    // The listed host with this id, or nothing; valid until the list next changes.
    const Host* find(const Uuid& id) const;
    int aliveCount() const { return m_aliveCount; }
    // The positions of the hosts listed under these addresses, ascending.
    std::vector<std::size_t> positionsOf(const std::set<std::string>& addresses) const;
    // The positions of the hosts with these ids, ascending.
    std::vector<std::size_t> positionsOfIds(const std::set<Uuid>& ids) const;
    // What HostLabels::sharingLabel gives for these hosts, found through the index.
    std::vector<std::size_t> sharingLabel(const Host& edited) const;

    // The selected hosts by their positions in all(), hidden ones included. The selection
    // follows the list: a removed host leaves it, the others keep their place in it, and a
    // replaced list starts with nothing selected.
    const SelectedPositions& selection() const { return m_selection; }
    bool isSelected(const Uuid& id) const;
    std::set<Uuid> selectedIds() const;
    // Ids that no listed host has, and positions past the list, are left out.
    void setSelection(const std::set<Uuid>& ids);
    void setSelectedPositions(SelectedPositions selection);
    // The first `atMost` selected hosts, in list order.
    std::vector<Host> selected(std::size_t atMost = SelectedPositions::kAll) const;

    // What the device list shows of these hosts: its filters, search and order follow the
    // views; its shown list follows every write of the hosts.
    HostListView& list() { return m_list; }
    const HostListView& list() const { return m_list; }

    // Whether a turn of the run's events is being folded into the hosts: it ends with
    // eventsFolded.
    bool isFoldingEvents() const { return m_folding; }

signals:
    // Also when a removal or a replaced list takes selected hosts out.
    void selectionChanged();
    // Fine-grained changes of the hosts for the table, one per host.
    void hostAppended(int index);
    // The host at `index` is about to change; hostUpdated follows.
    void hostUpdating(int index);
    void hostUpdated(int index);
    // The list is being replaced as a whole and these hosts, the list until now, let go: whoever
    // still needs them keeps them, else they are freed.
    void hostsDropped(const std::shared_ptr<const std::vector<Host>>& hosts);
    void hostsReset();
    // The hosts at these ascending positions are about to be taken out of the list.
    void hostsRemoving(const std::vector<std::size_t>& positions);
    // The hosts at these ascending positions were taken out of the list, the others keeping
    // their order: what keeps positions into the list follows them.
    void hostsRemoved(const std::vector<std::size_t>& positions);
    // The hosts changed: once after each of the signals above, or once for a whole batch of
    // them (one Bonjour synchronisation; a run's events drained in one turn, or in several turns
    // of one frame), after its last one.
    void hostsChanged();
    // A turn of the run's events has been folded into the hosts and its changes announced (those
    // of a backlog drained over several turns of one frame, at its last turn).
    void eventsFolded();

private:
    // The controller writes the hosts; every write goes through the functions below, which keep
    // the indexes, the counts, the shown list and the signals in step.
    friend class ScanController;
    using ShownListChange = HostListView::ShownListChange;

    // Merges a run's record of an address into its host, or lists it.
    void merge(const Host& host);
    void append(Host host);
    void update(int index, Host host);
    // The shown list's own sorter makes the keys: texts it collated before are not collated
    // again.
    void replace(std::vector<Host> hosts);
    // With the hosts' sort keys and index made beforehand.
    void replace(SavedScan::RestoredHosts restored);
    // Takes out the hosts at these ascending positions, each given once; the others keep
    // their order and what the list knows of them.
    void remove(const std::vector<std::size_t>& positions);
    // Room for `count` hosts, so that a run's list and index never grow in mid-run.
    void reserve(std::size_t count);
    // The positions of the hosts whose `field` is one of `keys`, ascending.
    template <typename Key>
    std::vector<std::size_t> positionsWith(const std::set<Key>& keys, Key Host::*field) const;
    // The position of the host listed under `ip` (the later one when two share it).
    std::optional<int> indexOfAddress(const std::string& ip) const;
    // The position of the host with `id`, looked up through its address first.
    std::optional<int> indexOf(const Uuid& id, const std::string& ip) const;
    // all() followed by the addresses kept aside, as records.
    std::vector<Host> listedHosts() const;
    // Drops the addresses kept aside, with the list they followed.
    void forgetUnanswered();
    // A turn of the run's events begins, or ends (announced unless carried over to the next).
    void beginFolding();
    void endFolding(bool announced);
    // When the hosts' changes were last announced.
    std::chrono::steady_clock::time_point announcedAt() const { return m_announcedAt; }

    // Holds the change signals of hosts back until the outermost batch ends, then sends them
    // once if anything changed: listeners that look at the whole list run once per batch, not
    // once per host.
    class Batch {
    public:
        explicit Batch(ScanHosts& hosts) : m_hosts(hosts) { ++m_hosts.m_batchDepth; }
        ~Batch() {
            if (--m_hosts.m_batchDepth == 0 && !m_carriedOver) {
                m_hosts.announceChanges();
            }
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Its changes are sent with those of the next batch instead.
        void carryOver() { m_carriedOver = true; }

    private:
        ScanHosts& m_hosts;
        bool m_carriedOver = false;
    };

    // Keeps a bare `dead` record of a new address aside while the list hides such hosts.
    bool keptAside(const Host& host);
    // Makes a host of every address kept aside, at the end of the list.
    void listUnanswered();
    // The list and its index are emptied, a large one freed on a worker.
    void dropHosts();
    // Counts, index and signals of a host list replaced as a whole; a restored list comes
    // indexed and counted.
    void afterReplaced(std::optional<std::pair<int, int>> aliveAndDead = std::nullopt);
    void countStatus(const Host& host, int sign);
    // The change signals of hosts now, or at the end of the running batch.
    void touched(ShownListChange change);
    // Sends the change signals of the hosts changed since they were last sent, if any.
    void announceChanges();

    std::vector<Host> m_hosts;
    HostIndex m_index;
    // Unanswered addresses not yet in m_hosts; they follow its last host.
    UnansweredAddresses m_unanswered;
    SelectedPositions m_selection;
    // A replaced list took a selection with it, not yet announced.
    bool m_selectionDropped = false;
    int m_aliveCount = 0;
    int m_deadCount = 0;
    int m_batchDepth = 0;
    // The strongest change of hosts not yet announced, and when hosts were last announced.
    std::optional<ShownListChange> m_unannouncedChange;
    std::chrono::steady_clock::time_point m_announcedAt;
    // Whether a turn of the run's events is being folded in: changes are followed at its end.
    bool m_folding = false;
    // What the device list shows of m_hosts; it reads them and the owner's labels.
    HostListView m_list;
    Disposal m_dispose;
};

} // namespace quarry
