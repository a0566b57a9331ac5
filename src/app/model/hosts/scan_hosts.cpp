#include "app/model/hosts/scan_hosts.h"

#include "app/model/labels/host_labels.h"
#include "app/model/list/removed_positions.h"
#include "core/model/ipv4.h"
#include "core/model/scan_event.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace quarry {

namespace {

// Whether `host` says no more than that its address did not answer, and its address reads back
// as written: only such records can be kept as an address.
std::optional<std::uint32_t> bareUnansweredAddress(const Host& host) {
    if (host.status != Host::Status::dead) {
        return std::nullopt;
    }
    const auto address = IPv4::canonical(host.ip);
    if (!address) {
        return std::nullopt;
    }
    static const Host blank = UnansweredEvent::record(0);
    Host bare = blank;
    bare.id = host.id;
    bare.ip = host.ip;
    if (host != bare) {
        return std::nullopt;
    }
    return address;
}

} // namespace

ScanHosts::ScanHosts(const DeviceLabels& labels, QObject* parent)
    : QObject(parent), m_list(
                           m_hosts, labels, [this] { listUnanswered(); },
                           [this](const Host& edited) { return sharingLabel(edited); }) {}

// --- Reading -------------------------------------------------------------------------------

std::optional<Host> ScanHosts::byAddress(const std::string& ip) const {
    if (const auto position = m_index.position(ip)) {
        return m_hosts[*position];
    }
    const auto address = IPv4::canonical(ip);
    if (!address || !m_unanswered.contains(*address)) {
        return std::nullopt;
    }
    Host record = UnansweredEvent::record(*address);
    record.id = Uuid();
    return record;
}

const Host* ScanHosts::find(const Uuid& id) const {
    const auto position = m_index.position(id);
    return position ? &m_hosts[*position] : nullptr;
}

std::vector<std::size_t> ScanHosts::positionsOf(const std::set<std::string>& addresses) const {
    return positionsWith(addresses, &Host::ip);
}

std::vector<std::size_t> ScanHosts::positionsOfIds(const std::set<Uuid>& ids) const {
    return positionsWith(ids, &Host::id);
}

template <typename Key>
std::vector<std::size_t> ScanHosts::positionsWith(const std::set<Key>& keys,
                                                  Key Host::*field) const {
    std::vector<std::size_t> out;
    if (m_index.isExact()) {
        for (const Key& key : keys) {
            if (const auto position = m_index.position(key)) {
                out.push_back(*position);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // A saved scan may list an address twice; the index knows only the later one.
    for (std::size_t i = 0; i < m_hosts.size(); ++i) {
        if (keys.contains(m_hosts[i].*field)) {
            out.push_back(i);
        }
    }
    return out;
}

std::vector<std::size_t> ScanHosts::sharingLabel(const Host& edited) const {
    if (!m_index.isExact()) {
        return HostLabels::sharingLabel(edited, m_hosts);
    }
    std::vector<std::size_t> sharing =
        edited.mac ? m_index.positionsOfMac(*edited.mac) : std::vector<std::size_t>();
    if (const auto position = m_index.position(edited.ip)) {
        sharing.insert(std::lower_bound(sharing.begin(), sharing.end(), *position), *position);
        sharing.erase(std::unique(sharing.begin(), sharing.end()), sharing.end());
    }
    return sharing;
}

std::optional<int> ScanHosts::indexOfAddress(const std::string& ip) const {
    if (const auto position = m_index.position(ip)) {
        return static_cast<int>(*position);
    }
    return std::nullopt;
}

std::optional<int> ScanHosts::indexOf(const Uuid& id, const std::string& ip) const {
    const auto position = m_index.position(ip);
    if (position && m_hosts[*position].id == id) {
        return static_cast<int>(*position);
    }
    // Two hosts with one address, or a list rebuilt meanwhile: the first with the id.
    const auto it = std::find_if(m_hosts.begin(), m_hosts.end(),
                                 [&id](const Host& host) { return host.id == id; });
    if (it == m_hosts.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - m_hosts.begin());
}

void ScanHosts::appendKeptAside(std::vector<Host>& records) const {
    m_unanswered.forEach(
        [&records](std::uint32_t address) { records.push_back(UnansweredEvent::record(address)); });
}

std::vector<Host> ScanHosts::listedHosts() const {
    std::vector<Host> listed;
    listed.reserve(listedCount());
    listed.insert(listed.end(), m_hosts.begin(), m_hosts.end());
    appendKeptAside(listed);
    return listed;
}

// --- Selection -----------------------------------------------------------------------------

bool ScanHosts::isSelected(const Uuid& id) const {
    const auto position = m_index.position(id);
    return position && m_selection.contains(*position);
}

std::set<Uuid> ScanHosts::selectedIds() const {
    std::set<Uuid> ids;
    m_selection.forEach([&](std::size_t position) {
        ids.insert(m_hosts[position].id);
        return true;
    });
    return ids;
}

void ScanHosts::setSelection(const std::set<Uuid>& ids) {
    setSelectedPositions(SelectedPositions(positionsOfIds(ids)));
}

void ScanHosts::setSelectedPositions(SelectedPositions selection) {
    selection.keepBelow(m_hosts.size());
    if (selection == m_selection) {
        return;
    }
    m_selection = std::move(selection);
    emit selectionChanged();
}

std::vector<Host> ScanHosts::selected(std::size_t atMost) const {
    std::vector<Host> selected;
    for (const std::size_t position : m_selection.positions(atMost)) {
        selected.push_back(m_hosts[position]);
    }
    return selected;
}

// --- Writing -------------------------------------------------------------------------------

void ScanHosts::merge(const Host& host) {
    if (const auto position = m_index.position(host.ip)) {
        update(static_cast<int>(*position), m_hosts[*position].merged(host));
        return;
    }
    if (keptAside(host)) {
        return;
    }
    // A host after the addresses kept aside, or news of one of them: the list needs them.
    listUnanswered();
    if (const auto position = m_index.position(host.ip)) {
        update(static_cast<int>(*position), m_hosts[*position].merged(host));
        return;
    }
    append(host);
}

bool ScanHosts::keptAside(const Host& host) {
    if (m_list.showDeadHosts()) {
        return false;
    }
    const auto address = bareUnansweredAddress(host);
    if (!address) {
        return false;
    }
    // Again for an address already kept: merging a bare record into one changes nothing.
    if (m_unanswered.insert(*address)) {
        touched(ShownListChange::hostsEdited);
    }
    return true;
}

void ScanHosts::listUnanswered() {
    if (m_unanswered.empty()) {
        return;
    }
    const Batch batch(*this);
    const UnansweredAddresses unanswered = std::exchange(m_unanswered, {});
    m_list.hostsChanging();
    m_hosts.reserve(m_hosts.size() + unanswered.size());
    unanswered.forEach([this](std::uint32_t address) { append(UnansweredEvent::record(address)); });
}

void ScanHosts::forgetUnanswered() {
    if (m_unanswered.empty()) {
        return;
    }
    m_unanswered = {};
    touched(ShownListChange::hostsEdited);
}

void ScanHosts::reserve(std::size_t count) {
    m_list.hostsChanging();
    m_hosts.reserve(count);
    m_index.reserve(count);
}

void ScanHosts::append(Host host) {
    m_list.hostsChanging();
    const int index = static_cast<int>(m_hosts.size());
    m_index.append(host);
    countStatus(host, +1);
    m_hosts.push_back(std::move(host));
    m_list.hostAppended(m_hosts.size() - 1);
    emit hostAppended(index);
    touched(ShownListChange::hostsEdited);
}

void ScanHosts::update(int index, Host host) {
    m_list.hostsChanging();
    emit hostUpdating(index);
    auto& slot = m_hosts[static_cast<std::size_t>(index)];
    countStatus(slot, -1);
    countStatus(host, +1);
    if (host.id != slot.id) {
        m_index.idChanged(slot.id, host.id, static_cast<std::size_t>(index));
    }
    if (host.mac != slot.mac) {
        m_index.macChanged(host.mac, static_cast<std::size_t>(index));
    }
    slot = std::move(host);
    m_list.hostUpdated(static_cast<std::size_t>(index));
    emit hostUpdated(index);
    touched(ShownListChange::hostsEdited);
}

void ScanHosts::replace(std::vector<Host> hosts) {
    if (hosts.empty() && m_hosts.empty()) {
        return;
    }
    dropHosts();
    m_hosts = std::move(hosts);
    m_list.hostsReplaced();
    afterReplaced();
}

void ScanHosts::replace(SavedScan::RestoredHosts restored) {
    if (restored.hosts.empty() && m_hosts.empty()) {
        return;
    }
    dropHosts();
    m_hosts = std::move(restored.hosts);
    m_list.hostsReplaced(std::move(restored.keys), std::move(restored.shown));
    m_index = std::move(restored.index);
    afterReplaced(std::pair(restored.aliveCount, restored.deadCount));
}

void ScanHosts::remove(const std::vector<std::size_t>& positions) {
    if (positions.empty()) {
        return;
    }
    m_list.hostsChanging();
    emit hostsRemoving(positions);
    const RemovedPositions removed(positions);
    for (const std::size_t position : positions) {
        countStatus(m_hosts[position], -1);
    }
    if (m_index.isExact()) {
        m_index.remove(m_hosts, removed);
        removed.eraseFrom(m_hosts);
    } else {
        removed.eraseFrom(m_hosts);
        m_index = HostIndex::of(m_hosts);
    }
    m_list.hostsRemoved(removed);
    const std::size_t selectedBefore = m_selection.size();
    m_selection.follow(removed);
    emit hostsRemoved(positions);
    touched(ShownListChange::hostsReplaced);
    if (m_selection.size() != selectedBefore) {
        emit selectionChanged();
    }
    if (removed.isLarge()) {
        // What the removed hosts held was freed here, into the allocator's free lists.
        m_dispose.giveBack();
    }
}

void ScanHosts::dropHosts() {
    m_list.hostsChanging();
    // The positions selected meant hosts of the list that goes: afterReplaced tells.
    m_selectionDropped = !m_selection.empty();
    m_selection.clear();
    auto dropped = std::make_shared<const std::vector<Host>>(std::exchange(m_hosts, {}));
    emit hostsDropped(dropped);
    if (dropped->size() <= Disposal::worthAWorker) {
        dropped.reset();
        m_index = {};
        return;
    }
    m_dispose.handOver(std::pair(std::move(dropped), std::exchange(m_index, {})));
}

void ScanHosts::afterReplaced(std::optional<std::pair<int, int>> aliveAndDead) {
    if (aliveAndDead) {
        std::tie(m_aliveCount, m_deadCount) = *aliveAndDead;
    } else {
        m_aliveCount = 0;
        m_deadCount = 0;
        for (const Host& host : m_hosts) {
            countStatus(host, +1);
        }
        m_index = HostIndex::of(m_hosts);
    }
    emit hostsReset();
    touched(ShownListChange::hostsReplaced);
    if (std::exchange(m_selectionDropped, false)) {
        emit selectionChanged();
    }
}

void ScanHosts::countStatus(const Host& host, int sign) {
    m_aliveCount += sign * (host.status == Host::Status::alive);
    m_deadCount += sign * (host.status == Host::Status::dead);
}

// --- Announcing ----------------------------------------------------------------------------

void ScanHosts::touched(ShownListChange change) {
    m_unannouncedChange = std::max(m_unannouncedChange.value_or(change), change);
    if (m_batchDepth == 0) {
        announceChanges();
    }
}

void ScanHosts::announceChanges() {
    if (!m_unannouncedChange) {
        return;
    }
    const ShownListChange change = *std::exchange(m_unannouncedChange, std::nullopt);
    m_announcedAt = std::chrono::steady_clock::now();
    m_list.hostsChanged(change);
    emit hostsChanged();
}

void ScanHosts::beginFolding() {
    m_folding = true;
}

void ScanHosts::endFolding(bool announced) {
    m_folding = false;
    if (announced) {
        emit eventsFolded();
    }
}

} // namespace quarry
