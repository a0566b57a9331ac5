#include "app/model/scan_hosts.h"

#include "core/model/ipv4.h"
#include "core/model/scan_event.h"

#include <algorithm>
#include <utility>

namespace quarry {

namespace {

// Whether `host` says no more than that its address did not answer, and its address reads back
// as written: only such records can be kept as an address.
std::optional<std::uint32_t> bareUnansweredAddress(const Host& host) {
    if (host.status != Host::Status::dead) {
        return std::nullopt;
    }
    const auto address = IPv4::uint32(host.ip);
    if (!address) {
        return std::nullopt;
    }
    static const Host blank = UnansweredEvent::record(0);
    Host bare = blank;
    bare.id = host.id;
    bare.ip = host.ip;
    if (host != bare || IPv4::string(*address) != host.ip) {
        return std::nullopt;
    }
    return address;
}

} // namespace

ScanHosts::ScanHosts(const DeviceLabels& labels, QObject* parent)
    : QObject(parent), m_list(m_hosts, labels, [this] { listUnanswered(); }) {}

// --- Reading -------------------------------------------------------------------------------

std::optional<Host> ScanHosts::byAddress(const std::string& ip) const {
    if (const auto found = m_indexByIP.find(ip); found != m_indexByIP.end()) {
        return m_hosts[static_cast<std::size_t>(found->second)];
    }
    const auto address = IPv4::uint32(ip);
    if (!address || !m_unanswered.contains(*address) || IPv4::string(*address) != ip) {
        return std::nullopt;
    }
    Host record = UnansweredEvent::record(*address);
    record.id = Uuid();
    return record;
}

const Host* ScanHosts::find(const Uuid& id) const {
    const auto found = m_indexById.find(id);
    return found == m_indexById.end() ? nullptr : &m_hosts[static_cast<std::size_t>(found->second)];
}

std::vector<std::size_t> ScanHosts::positionsOf(const std::set<std::string>& addresses) const {
    std::vector<std::size_t> out;
    if (m_indexByIP.size() == m_hosts.size()) {
        for (const auto& ip : addresses) {
            if (const auto found = m_indexByIP.find(ip); found != m_indexByIP.end()) {
                out.push_back(static_cast<std::size_t>(found->second));
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // A saved scan may list an address twice; the index knows only the later one.
    for (std::size_t i = 0; i < m_hosts.size(); ++i) {
        if (addresses.contains(m_hosts[i].ip)) {
            out.push_back(i);
        }
    }
    return out;
}

std::optional<int> ScanHosts::indexOfAddress(const std::string& ip) const {
    if (const auto found = m_indexByIP.find(ip); found != m_indexByIP.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::optional<int> ScanHosts::indexOf(const Uuid& id, const std::string& ip) const {
    const auto found = m_indexByIP.find(ip);
    if (found != m_indexByIP.end() && m_hosts[static_cast<std::size_t>(found->second)].id == id) {
        return found->second;
    }
    // Two hosts with one address, or a list rebuilt meanwhile: the first with the id.
    const auto it = std::find_if(m_hosts.begin(), m_hosts.end(),
                                 [&id](const Host& host) { return host.id == id; });
    if (it == m_hosts.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - m_hosts.begin());
}

std::vector<Host> ScanHosts::listedHosts() const {
    std::vector<Host> listed;
    listed.reserve(listedCount());
    listed.insert(listed.end(), m_hosts.begin(), m_hosts.end());
    m_unanswered.forEach(
        [&listed](std::uint32_t address) { listed.push_back(UnansweredEvent::record(address)); });
    return listed;
}

// --- Selection -----------------------------------------------------------------------------

void ScanHosts::setSelection(std::set<Uuid> selection) {
    if (selection == m_selection) {
        return;
    }
    m_selection = std::move(selection);
    emit selectionChanged();
}

std::vector<Host> ScanHosts::selected() const {
    std::vector<Host> selected;
    for (const auto& host : m_hosts) {
        if (m_selection.contains(host.id)) {
            selected.push_back(host);
        }
    }
    return selected;
}

// --- Writing -------------------------------------------------------------------------------

void ScanHosts::merge(const Host& host) {
    if (const auto found = m_indexByIP.find(host.ip); found != m_indexByIP.end()) {
        update(found->second, m_hosts[static_cast<std::size_t>(found->second)].merged(host));
        return;
    }
    if (keptAside(host)) {
        return;
    }
    // A host after the addresses kept aside, or news of one of them: the list needs them.
    listUnanswered();
    if (const auto found = m_indexByIP.find(host.ip); found != m_indexByIP.end()) {
        update(found->second, m_hosts[static_cast<std::size_t>(found->second)].merged(host));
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
    m_hosts.reserve(count);
    m_indexByIP.reserve(count);
    m_indexById.reserve(count);
}

void ScanHosts::append(Host host) {
    const int index = static_cast<int>(m_hosts.size());
    m_indexByIP[host.ip] = index;
    m_indexById[host.id] = index;
    countStatus(host, +1);
    m_hosts.push_back(std::move(host));
    m_list.hostAppended(m_hosts.size() - 1);
    emit hostAppended(index);
    touched(ShownListChange::hostsEdited);
}

void ScanHosts::update(int index, Host host) {
    auto& slot = m_hosts[static_cast<std::size_t>(index)];
    countStatus(slot, -1);
    countStatus(host, +1);
    if (host.id != slot.id) {
        m_indexById.erase(slot.id);
        m_indexById[host.id] = index;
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
    m_hosts = std::move(hosts);
    m_list.hostsReplaced();
    afterReplaced();
}

void ScanHosts::replace(SavedScan::RestoredHosts restored) {
    if (restored.hosts.empty() && m_hosts.empty()) {
        return;
    }
    m_hosts = std::move(restored.hosts);
    m_list.hostsReplaced(std::move(restored.keys), std::move(restored.shown));
    m_indexByIP = std::move(restored.indexByIP);
    m_indexById = std::move(restored.indexById);
    afterReplaced(/*indexed=*/true);
}

void ScanHosts::afterReplaced(bool indexed) {
    m_aliveCount = 0;
    m_deadCount = 0;
    for (const Host& host : m_hosts) {
        countStatus(host, +1);
    }
    if (!indexed) {
        rebuildIndex();
    }
    emit hostsReset();
    touched(ShownListChange::hostsReplaced);
}

void ScanHosts::rebuildIndex() {
    m_indexByIP.clear();
    m_indexByIP.reserve(m_hosts.size());
    m_indexById.clear();
    m_indexById.reserve(m_hosts.size());
    for (std::size_t i = 0; i < m_hosts.size(); ++i) {
        m_indexByIP[m_hosts[i].ip] = static_cast<int>(i);
        m_indexById[m_hosts[i].id] = static_cast<int>(i);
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
