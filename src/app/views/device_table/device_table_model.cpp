#include "app/views/device_table/device_table_model.h"

#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

#include "app/model/device/host_presenter.h"
#include "app/model/labels/host_labels.h"
#include "app/model/list/removed_positions.h"
#include "app/model/run/scan_controller.h"
#include "app/platform/disposal.h"
#include "app/views/controls/shown_host.h"
#include "app/views/text.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

constexpr std::size_t kGone = std::numeric_limits<std::size_t>::max();
// Past this many separate runs of rows to insert or remove, one count change and one layout
// change cost less than a signal per run (a search keystroke may hide thousands of rows).
constexpr int kMaxRuns = 64;
// Rows of a replaced list found again by their hosts' ids, at most (about a millisecond's
// lookups).
constexpr std::size_t kFollowedByIdAtMost = 4096;

const Host& emptyHost() {
    static const Host host = [] {
        Host nobody;
        nobody.id = Uuid{};
        return nobody;
    }();
    return host;
}

} // namespace

DeviceTableModel::DeviceTableModel(ScanController& scan, QObject* parent)
    : QAbstractTableModel(parent), m_scan(scan) {
    connect(&scan.hosts(), &ScanHosts::hostUpdated, this,
            [this](int position) { m_updated.push_back(static_cast<std::size_t>(position)); });
    connect(&scan.hosts(), &ScanHosts::hostsRemoved, this,
            &DeviceTableModel::rowsFollowRemovedHosts);
    connect(&scan.hosts(), &ScanHosts::hostsReset, this, [this] { m_removalFollowed = false; });
    connect(&scan.list(), &HostListView::filteredHostsChanged, this, &DeviceTableModel::follow);
    // Labels change titles, whether or not the list moves.
    connect(&scan.labels(), &DeviceLabels::changed, this, &DeviceTableModel::followLabels);
    connect(&scan.comparison(), &ScanComparison::diffChanged, this, [this] { announceAllRows(); });
    connect(&scan.hosts(), &ScanHosts::selectionChanged, this,
            [this] { announceAllRows({SelectedRole}); });
    apply(m_scan.list().filteredPositions());
}

DeviceTableModel::~DeviceTableModel() = default;

QModelIndex DeviceTableModel::index(int row, int column, const QModelIndex& parent) const {
    const bool inside = row >= 0 && column >= 0 && !parent.isValid() &&
                        static_cast<std::size_t>(row) < m_ids.size() - m_gapSize &&
                        static_cast<std::size_t>(column) < kDeviceColumns.size();
    return inside ? createIndex(row, column) : QModelIndex();
}

int DeviceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size() - m_gapSize);
}

int DeviceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kDeviceColumns.size());
}

std::size_t DeviceTableModel::slotOf(int row) const {
    const auto slot = static_cast<std::size_t>(row);
    return slot < m_gapAt ? slot : slot + m_gapSize;
}

const Host& DeviceTableModel::host(int row) const {
    const auto& hosts = m_scan.hosts().all();
    if (row < 0 || row >= rowCount() || m_positions[slotOf(row)] >= hosts.size()) {
        return emptyHost();
    }
    return hosts[m_positions[slotOf(row)]];
}

DeviceRow DeviceTableModel::deviceRow(int row) const {
    const Host& whole = host(row);
    DeviceRow shown;
    shown.host = shownHost(whole);
    const auto estimate = HostPresenter::estimate(whole);
    shown.type = {estimate.symbol(), estimate.help(), estimate.isKnown(), estimate.isFaded()};
    auto name = HostPresenter::name(shown.host, m_scan.labels().table());
    shown.title = std::move(name.text);
    shown.hasLabel = name.isLabel;
    shown.change = m_scan.comparison().change(whole);
    shown.query = m_scan.list().searchQuery();
    shown.selected = m_scan.hosts().isSelected(whole.id);
    shown.alternate = row % 2 == 1;
    return shown;
}

std::optional<int> DeviceTableModel::rowOf(const Uuid& id) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (m_ids[slotOf(row)] == id) {
            return row;
        }
    }
    return std::nullopt;
}

QVariant DeviceTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const Host& shown = host(index.row());
    if (role == HostIdRole) {
        return qtext(shown.id.toString());
    }
    if (role == SelectedRole) {
        return m_scan.hosts().isSelected(shown.id);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    return qtext(columnText(kDeviceColumns[static_cast<std::size_t>(index.column())],
                            deviceRow(index.row())));
}

QVariant DeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return qtext(columnTitle(kDeviceColumns[static_cast<std::size_t>(section)]));
}

void DeviceTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    announceAllRows();
}

// --- Changes of the list ------------------------------------------------------------------

void DeviceTableModel::follow(HostListView::ShownListChange change) {
    using Change = HostListView::ShownListChange;
    switch (change) {
    case Change::hostsEdited:
        scheduleSync();
        return;
    case Change::hostsReplaced:
        if (std::exchange(m_removalFollowed, false)) {
            syncRows(true);
        } else {
            rowsFollowReplacedHosts();
        }
        return;
    case Change::rule:
        // A large list's new rules come with its rows, made on a worker.
        if (auto rows = m_scan.list().takePreparedRows()) {
            followRows(std::move(*rows));
        } else {
            sync();
        }
        return;
    }
}

void DeviceTableModel::rowsFollowReplacedHosts() {
    if (auto rows = m_scan.list().takePreparedRows()) {
        takeRows(std::move(*rows));
        return;
    }
    // Positions mean nothing in the new list: find each row's host again by its id, in the
    // controller's index (a map of the whole list made here would hold a reopened /16 for
    // longer than a frame). A replaced list's hosts are new ones (a saved record has no
    // identity, a run starts empty), and a million rows looked up hold the thread for a
    // second: past kFollowedByIdAtMost rows, every row goes and the new list comes whole.
    const Host* first = m_scan.hosts().all().data();
    m_rowOfPosition.assign(m_scan.hosts().all().size(), -1);
    if (m_ids.size() > kFollowedByIdAtMost) {
        std::fill(m_positions.begin(), m_positions.end(), kGone);
    } else {
        for (std::size_t row = 0; row < m_ids.size(); ++row) {
            const Host* found = m_scan.hosts().find(m_ids[row]);
            m_positions[row] = found ? static_cast<std::size_t>(found - first) : kGone;
            if (found) {
                m_rowOfPosition[m_positions[row]] = static_cast<int>(row);
            }
        }
    }
    m_updated.clear();
    sync();
    announceAllRows();
}

void DeviceTableModel::takeRows(ShownHostList::Rows rows) {
    // Rows made beforehand come with a reopened document, whose hosts are all new: no row
    // before keeps its host (following them by id would find none).
    m_sinceSync.start();
    m_syncPending = false;
    m_updated.clear();
    removeAllRows();
    if (!rows.positions.empty()) {
        beginInsertRows({}, 0, static_cast<int>(rows.positions.size()) - 1);
        m_positions = std::move(rows.positions);
        m_ids = std::move(rows.ids);
        m_rowOfPosition = std::move(rows.rowOfPosition);
        endInsertRows();
    } else {
        m_rowOfPosition = std::move(rows.rowOfPosition);
    }
    announceAllRows();
}

void DeviceTableModel::followRows(ShownHostList::Rows rows) {
    m_sinceSync.start();
    m_syncPending = false;
    apply(rows.positions, &rows);
    announceUpdates();
}

void DeviceTableModel::removeAllRows() {
    if (m_ids.empty()) {
        return;
    }
    beginRemoveRows({}, 0, rowCount() - 1);
    // Fresh vectors, so that the rows' room goes with them (`= {}` would keep it).
    m_positions = std::vector<std::size_t>();
    m_ids = std::vector<Uuid>();
    endRemoveRows();
}

void DeviceTableModel::rowsFollowRemovedHosts(const std::vector<std::size_t>& positions) {
    // Shifting the rows' positions costs a fraction of finding each row's host again by id.
    const RemovedPositions removed(positions);
    for (std::size_t& position : m_positions) {
        if (position != kGone) {
            position = removed.contains(position) ? kGone : removed.shifted(position);
        }
    }
    removed.eraseFrom(m_rowOfPosition);
    if (removed.isLarge()) {
        m_newRowOfPosition.clear();
        RemovedPositions::fit(m_newRowOfPosition);
    }
    removed.follow(m_updated);
    m_removalFollowed = true;
}

void DeviceTableModel::scheduleSync() {
    if (m_syncPending) {
        return;
    }
    m_syncPending = true;
    // Each pass recomputes the whole shown list: while a run keeps sending, at most one pass
    // per interval.
    const auto sinceLast =
        m_sinceSync.isValid() ? m_sinceSync.elapsed() : std::numeric_limits<qint64>::max();
    const auto delay = sinceLast >= kSyncInterval.count() ? 0 : kSyncInterval.count() - sinceLast;
    QTimer::singleShot(std::chrono::milliseconds(delay), this, [this] {
        if (m_syncPending) {
            sync();
        }
    });
}

void DeviceTableModel::sync() {
    syncRows(false);
}

void DeviceTableModel::syncRows(bool afterRemoval) {
    m_sinceSync.start();
    m_syncPending = false;
    const auto& positions = m_scan.list().filteredPositions();
    if (!afterRemoval || !takeOutRemovedRows(positions)) {
        apply(positions);
    }
    announceUpdates();
}

void DeviceTableModel::apply(const std::vector<std::size_t>& positions,
                             ShownHostList::Rows* prepared) {
    const std::vector<Uuid>* ids = prepared ? &prepared->ids : nullptr;
    if (prepared) {
        m_newRowOfPosition = std::move(prepared->rowOfPosition);
    } else {
        m_newRowOfPosition.assign(m_scan.hosts().all().size(), -1);
        for (std::size_t row = 0; row < positions.size(); ++row) {
            m_newRowOfPosition[positions[row]] = static_cast<int>(row);
        }
    }
    // A new order alone of the rows shown: none goes or comes, which a look would take a pass
    // over a million rows in no order to find.
    const bool reordered = prepared && prepared->reorderOf && *prepared->reorderOf == m_positions;
    const int runs = reordered ? 0 : changedRuns(positions);
    if (runs > kMaxRuns) {
        replaceInBulk(positions, ids);
    } else if (runs == 0 && prepared) {
        reorderAll(*prepared);
    } else {
        removeMissing();
        reorderSurvivors();
        insertNew(positions, ids);
    }
    // The rows are the new list now, and its index theirs; the old one is the next pass's.
    std::swap(m_rowOfPosition, m_newRowOfPosition);
}

bool DeviceTableModel::shownBefore(std::size_t position) const {
    return position < m_rowOfPosition.size() && m_rowOfPosition[position] >= 0;
}

bool DeviceTableModel::shownAfter(std::size_t position) const {
    return position != kGone && m_newRowOfPosition[position] >= 0;
}

// Runs of rows that go plus runs of rows that come, counted up to one past kMaxRuns.
int DeviceTableModel::changedRuns(const std::vector<std::size_t>& newPositions) const {
    int runs = 0;
    bool previousGone = false;
    for (std::size_t row = 0; row < m_positions.size() && runs <= kMaxRuns; ++row) {
        const bool gone = !shownAfter(m_positions[row]);
        runs += gone && !previousGone;
        previousGone = gone;
    }
    bool previousNew = false;
    for (std::size_t row = 0; row < newPositions.size() && runs <= kMaxRuns; ++row) {
        const bool isNew = !shownBefore(newPositions[row]);
        runs += isNew && !previousNew;
        previousNew = isNew;
    }
    return runs;
}

bool DeviceTableModel::takeOutRemovedRows(const std::vector<std::size_t>& positions) {
    // The shown list must be the rows left, in their order, and the rows gone a few runs.
    std::size_t next = 0;
    std::optional<std::size_t> firstGone;
    int runs = 0;
    bool previousGone = false;
    for (std::size_t row = 0; row < m_positions.size(); ++row) {
        const bool gone = m_positions[row] == kGone;
        if (gone) {
            runs += !previousGone;
            firstGone = firstGone.value_or(row);
        } else if (next == positions.size() || positions[next++] != m_positions[row]) {
            return false;
        }
        previousGone = gone;
    }
    if (next != positions.size() || runs > kMaxRuns) {
        return false;
    }
    if (firstGone) {
        removeRowsWhere([](std::size_t position) { return position == kGone; });
        // The rows above the first one gone keep their numbers.
        for (std::size_t row = *firstGone; row < m_positions.size(); ++row) {
            m_rowOfPosition[m_positions[row]] = static_cast<int>(row);
        }
    }
    return true;
}

void DeviceTableModel::removeMissing() {
    removeRowsWhere([this](std::size_t position) { return !shownAfter(position); });
}

template <typename Gone> void DeviceTableModel::removeRowsWhere(Gone goneAt) {
    // Runs go from the first to the last; the slots of the rows gone form a gap that grows
    // behind them, so each survivor moves once, straight to its final slot, and the rows are
    // whole at every signal.
    const std::size_t slotCount = m_positions.size();
    const auto gone = [&](std::size_t slot) { return goneAt(m_positions[slot]); };
    std::size_t removed = 0;
    std::size_t unmoved = 0; // survivors from here on are still in their old slots
    for (std::size_t begin = 0; begin < slotCount;) {
        if (!gone(begin)) {
            ++begin;
            continue;
        }
        std::size_t end = begin + 1;
        while (end < slotCount && gone(end)) {
            ++end;
        }
        const std::size_t firstRow = begin - removed;
        beginRemoveRows({}, static_cast<int>(firstRow), static_cast<int>(end - 1 - removed));
        moveSlotsDown(unmoved, begin, removed);
        removed += end - begin;
        m_gapAt = firstRow;
        m_gapSize = removed;
        endRemoveRows();
        unmoved = end;
        begin = end;
    }
    if (removed == 0) {
        return;
    }
    moveSlotsDown(unmoved, slotCount, removed);
    m_positions.resize(slotCount - removed);
    m_ids.resize(slotCount - removed);
    if (removed > RemovedPositions::kLargeRemoval) {
        RemovedPositions::fit(m_positions);
        RemovedPositions::fit(m_ids);
    }
    m_gapAt = 0;
    m_gapSize = 0;
}

void DeviceTableModel::moveSlotsDown(std::size_t begin, std::size_t end, std::size_t by) {
    if (by == 0) {
        return;
    }
    const auto from = static_cast<std::ptrdiff_t>(begin);
    const auto to = static_cast<std::ptrdiff_t>(end);
    const auto shift = static_cast<std::ptrdiff_t>(by);
    std::move(m_positions.begin() + from, m_positions.begin() + to,
              m_positions.begin() + from - shift);
    std::move(m_ids.begin() + from, m_ids.begin() + to, m_ids.begin() + from - shift);
}

bool DeviceTableModel::reorderSurvivors() {
    const auto newRow = [&](std::size_t position) { return m_newRowOfPosition[position]; };
    const bool inOrder =
        std::is_sorted(m_positions.begin(), m_positions.end(),
                       [&](std::size_t a, std::size_t b) { return newRow(a) < newRow(b); });
    if (inOrder) {
        return false;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // New rows are distinct and below the new count: each old row goes into its new row's slot,
    // and reading the slots in turn gives the old rows in their new order, without a sort.
    std::vector<int> oldRowAt(m_newRowOfPosition.size(), -1);
    for (std::size_t row = 0; row < m_positions.size(); ++row) {
        oldRowAt[static_cast<std::size_t>(newRow(m_positions[row]))] = static_cast<int>(row);
    }
    std::vector<std::size_t> order;
    order.reserve(m_positions.size());
    for (const int row : oldRowAt) {
        if (row >= 0) {
            order.push_back(static_cast<std::size_t>(row));
        }
    }
    std::vector<int> rowAfter(order.size());
    std::vector<std::size_t> positions(order.size());
    std::vector<Uuid> ids(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        rowAfter[order[i]] = static_cast<int>(i);
        positions[i] = m_positions[order[i]];
        ids[i] = m_ids[order[i]];
    }
    const auto persistent = persistentIndexList();
    for (const QModelIndex& index : persistent) {
        changePersistentIndex(
            index, createIndex(rowAfter[static_cast<std::size_t>(index.row())], index.column()));
    }
    m_positions = std::move(positions);
    m_ids = std::move(ids);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

void DeviceTableModel::reorderAll(ShownHostList::Rows& rows) {
    if (rows.positions == m_positions) {
        return;
    }
    // Every row stays: the new rows and their ids are the list made beforehand, and each
    // row's new number is known from its position.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const auto persistent = persistentIndexList();
    for (const QModelIndex& index : persistent) {
        const std::size_t position = m_positions[static_cast<std::size_t>(index.row())];
        changePersistentIndex(index, createIndex(m_newRowOfPosition[position], index.column()));
    }
    std::vector<std::size_t> positions = std::exchange(m_positions, std::move(rows.positions));
    std::vector<Uuid> ids = std::exchange(m_ids, std::move(rows.ids));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // A million rows' room takes longer than a frame to give back.
    if (positions.size() > Disposal::worthAWorker) {
        Disposal::background().handOver(std::pair(std::move(positions), std::move(ids)));
    }
}

void DeviceTableModel::insertNew(const std::vector<std::size_t>& newPositions,
                                 const std::vector<Uuid>* ids) {
    const std::vector<InsertedRun> runs = insertedRuns(newPositions);
    if (runs.empty()) {
        return;
    }
    const auto& hosts = m_scan.hosts().all();
    const std::size_t survivors = m_positions.size();
    // The vectors take their final size at once; the slots not shown yet form a gap that closes
    // from the last run to the first, so each survivor moves once, straight to its final slot,
    // and the rows are whole at every signal.
    m_positions.resize(newPositions.size());
    m_ids.resize(newPositions.size());
    m_gapAt = survivors;
    m_gapSize = newPositions.size() - survivors;
    std::size_t survivorsEnd = survivors;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        beginInsertRows({}, static_cast<int>(run->survivorsBefore),
                        static_cast<int>(run->survivorsBefore + (run->end - run->begin) - 1));
        const auto from = static_cast<std::ptrdiff_t>(run->survivorsBefore);
        const auto to = static_cast<std::ptrdiff_t>(survivorsEnd);
        const auto shift = static_cast<std::ptrdiff_t>(run->end - run->survivorsBefore);
        std::move_backward(m_positions.begin() + from, m_positions.begin() + to,
                           m_positions.begin() + to + shift);
        std::move_backward(m_ids.begin() + from, m_ids.begin() + to, m_ids.begin() + to + shift);
        for (std::size_t row = run->begin; row < run->end; ++row) {
            m_positions[row] = newPositions[row];
            m_ids[row] = ids ? (*ids)[row] : hosts[newPositions[row]].id;
        }
        m_gapAt = run->survivorsBefore;
        m_gapSize = run->begin - run->survivorsBefore;
        survivorsEnd = run->survivorsBefore;
        endInsertRows();
    }
}

std::vector<DeviceTableModel::InsertedRun>
DeviceTableModel::insertedRuns(const std::vector<std::size_t>& newPositions) const {
    std::vector<InsertedRun> runs;
    std::size_t survivor = 0;
    std::size_t row = 0;
    while (row < newPositions.size()) {
        if (survivor < m_positions.size() && m_positions[survivor] == newPositions[row]) {
            ++survivor;
            ++row;
            continue;
        }
        // newPositions[row] is new; so are those up to the next survivor.
        const std::size_t next = survivor < m_positions.size() ? m_positions[survivor] : kGone;
        std::size_t end = row;
        while (end < newPositions.size() && newPositions[end] != next) {
            ++end;
        }
        runs.push_back({survivor, row, end});
        row = end;
    }
    return runs;
}

void DeviceTableModel::replaceInBulk(const std::vector<std::size_t>& newPositions,
                                     const std::vector<Uuid>* ids) {
    const auto& hosts = m_scan.hosts().all();
    const std::size_t before = m_positions.size();
    const std::size_t after = newPositions.size();
    const auto idAt = [&](std::size_t row) {
        return ids ? (*ids)[row] : hosts[newPositions[row]].id;
    };
    // First the count: rows added at the end hold any of the final hosts for a moment.
    if (after > before) {
        beginInsertRows({}, static_cast<int>(before), static_cast<int>(after - 1));
        m_positions.insert(m_positions.end(),
                           newPositions.begin() + static_cast<std::ptrdiff_t>(before),
                           newPositions.end());
        m_ids.reserve(after);
        for (std::size_t row = before; row < after; ++row) {
            m_ids.push_back(idAt(row));
        }
        endInsertRows();
    }
    // Then every row at once; rows past the new count are removed afterwards. A row's host is
    // the one at its position, whose row in the new list is known.
    emit layoutAboutToBeChanged();
    const auto persistent = persistentIndexList();
    for (const QModelIndex& index : persistent) {
        const std::size_t position = m_positions[static_cast<std::size_t>(index.row())];
        changePersistentIndex(index, shownAfter(position)
                                         ? createIndex(m_newRowOfPosition[position], index.column())
                                         : QModelIndex());
    }
    std::copy(newPositions.begin(), newPositions.end(), m_positions.begin());
    for (std::size_t row = 0; row < after; ++row) {
        m_ids[row] = idAt(row);
    }
    emit layoutChanged();
    if (after < before) {
        beginRemoveRows({}, static_cast<int>(after), static_cast<int>(before - 1));
        m_positions.resize(after);
        m_ids.resize(after);
        if (before - after > RemovedPositions::kLargeRemoval) {
            RemovedPositions::fit(m_positions);
            RemovedPositions::fit(m_ids);
        }
        endRemoveRows();
    }
}

void DeviceTableModel::announceUpdates() {
    int first = std::numeric_limits<int>::max();
    int last = -1;
    for (const std::size_t position : m_updated) {
        if (position < m_rowOfPosition.size() && m_rowOfPosition[position] >= 0) {
            first = std::min(first, m_rowOfPosition[position]);
            last = std::max(last, m_rowOfPosition[position]);
        }
    }
    m_updated.clear();
    if (last >= 0) {
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
}

void DeviceTableModel::followLabels() {
    const Host* edited = m_scan.labels().editedAlone();
    if (!edited) {
        announceAllRows();
        return;
    }
    // One device's label: only the rows of its hosts change title, and a repaint of every row
    // in view would cost more than the edit (long titles are shaped again).
    std::vector<int> rows;
    for (const std::size_t position : m_scan.hosts().sharingLabel(*edited)) {
        if (shownBefore(position)) {
            rows.push_back(m_rowOfPosition[position]);
        }
    }
    std::sort(rows.begin(), rows.end());
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1) {
            ++last;
        }
        emit dataChanged(index(rows[first], 0), index(rows[last], columnCount() - 1));
        first = last + 1;
    }
}

void DeviceTableModel::announceAllRows(const QList<int>& roles) {
    if (!m_ids.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), roles);
    }
}

} // namespace quarry
