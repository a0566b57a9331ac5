#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>

#include <chrono>

#include <cstddef>
#include <optional>
#include <vector>

#include "app/model/run/scan_controller.h"
#include "app/views/device_table/device_column.h"
#include "app/views/device_table/device_row.h"
#include "core/model/uuid.h"

namespace quarry {

// The controller's shown hosts (filteredPositions) as a table, one column per DeviceColumn.
// Changes arrive as row insertions, removals, moves and data changes, never as a reset, so the
// views keep their scroll position and current row while a scan fills the list:
// - it follows the controller's one signal of the shown list (filteredHostsChanged);
// - hosts appended or updated are gathered and applied in one pass over the list, at most once
//   per kSyncInterval while they keep coming;
// - a replaced host list, a filter, the search, the order or the labels apply at once.
// The rows hold positions into the controller's host list and the hosts' ids; data is read from
// the controller at each call.
class DeviceTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        HostIdRole = Qt::UserRole + 1, // the host's id as text
        SelectedRole,                  // bool
    };

    static constexpr std::chrono::milliseconds kSyncInterval{100};

    explicit DeviceTableModel(ScanController& scan, QObject* parent = nullptr);
    ~DeviceTableModel() override;

    // Without the two virtual calls of the default: the list view asks for every row's index
    // at each layout.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    ScanController& scan() const { return m_scan; }
    // The host shown at `row`; read it before the next change of the list.
    const Host& host(int row) const;
    // Everything the row's drawing needs.
    DeviceRow deviceRow(int row) const;
    // The ids of the shown hosts in display order: the list the selection rules work on. Read
    // it between changes, not from a slot of the model's own signals.
    const std::vector<Uuid>& shownIds() const { return m_ids; }
    // Each of those rows' position in the host list; the largest std::size_t for a row whose
    // host was removed and that has not gone yet.
    const std::vector<std::size_t>& shownPositions() const { return m_positions; }
    std::optional<int> rowOf(const Uuid& id) const;

    // Applies pending appended or updated hosts now rather than at the next pass.
    void sync();
    // Texts depend on the language: headers and every row are announced as changed.
    void retranslate();

private:
    // New rows that go together before a survivor (or at the end): rows [begin, end) of the new
    // list, after `survivorsBefore` surviving rows.
    struct InsertedRun {
        std::size_t survivorsBefore;
        std::size_t begin;
        std::size_t end;
    };

    std::size_t slotOf(int row) const;
    void follow(HostListView::ShownListChange change);
    void rowsFollowReplacedHosts();
    // Every row goes and the rows of the replaced list, made beforehand, come in.
    void takeRows(ShownHostList::Rows rows);
    // The rows follow new rules whose list was made beforehand, with its rows' ids and index.
    void followRows(ShownHostList::Rows rows);
    void removeAllRows();
    // The rows keep their hosts through a removal; those removed go at the next pass.
    void rowsFollowRemovedHosts(const std::vector<std::size_t>& positions);
    void scheduleSync();
    void syncRows(bool afterRemoval);
    // With the rows of `positions` made beforehand, if any: their ids and index are not made
    // again, and they are taken.
    void apply(const std::vector<std::size_t>& positions, ShownHostList::Rows* prepared = nullptr);
    bool shownBefore(std::size_t position) const;
    bool shownAfter(std::size_t position) const;
    int changedRuns(const std::vector<std::size_t>& newPositions) const;
    void removeMissing();
    // Takes the rows of hosts just removed out where they stand, when that alone gives the
    // shown list (a deletion, with nothing else changed meanwhile): a million rows need no
    // new index. False, changing nothing, when the list changed otherwise.
    bool takeOutRemovedRows(const std::vector<std::size_t>& positions);
    template <typename Gone> void removeRowsWhere(Gone gone);
    void moveSlotsDown(std::size_t begin, std::size_t end, std::size_t by);
    bool reorderSurvivors();
    // The same rows in the order of `rows`, made beforehand.
    void reorderAll(ShownHostList::Rows& rows);
    // `ids`: the new rows' ids, if known; else read from the hosts.
    void insertNew(const std::vector<std::size_t>& newPositions,
                   const std::vector<Uuid>* ids = nullptr);
    std::vector<InsertedRun> insertedRuns(const std::vector<std::size_t>& newPositions) const;
    void replaceInBulk(const std::vector<std::size_t>& newPositions,
                       const std::vector<Uuid>* ids = nullptr);
    void announceUpdates();
    // The rows of the hosts whose label changed, all of them when more than one device's did.
    void followLabels();
    void announceAllRows(const QList<int>& roles = {});

    ScanController& m_scan;
    std::vector<std::size_t> m_positions; // into scan.hosts().all(), per row
    std::vector<Uuid> m_ids;              // per row
    std::vector<int> m_rowOfPosition;     // -1 when hidden
    // The same for the list being applied; kept between passes so that its memory is reused.
    std::vector<int> m_newRowOfPosition;
    // While rows go out or come in, slots [m_gapAt, m_gapAt + m_gapSize) of m_positions and m_ids
    // hold no row; empty otherwise.
    std::size_t m_gapAt = 0;
    std::size_t m_gapSize = 0;
    std::vector<std::size_t> m_updated; // positions changed since the last sync
    bool m_syncPending = false;
    // The rows already follow the removal the next replaced-hosts change announces.
    bool m_removalFollowed = false;
    QElapsedTimer m_sinceSync;
};

} // namespace quarry
