#include "core/report/snapshot_diff.h"

#include "core/model/mac_address.h"
#include "core/text/unicode_text.h"

#include <algorithm>

namespace quarry {
namespace {

using Field = HostChange::ChangedField;

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b)
        return !a && !b;
    return *a == *b || text::canonicallyEqual(*a, *b);
}

// An absent text and one that does not parse both mean "no address".
bool sameMac(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    auto parsed = [](const std::optional<std::string>& t) {
        return t ? MACAddress::parse(*t) : std::nullopt;
    };
    return parsed(a) == parsed(b);
}

bool samePorts(std::vector<int> now, std::vector<int> before) {
    std::sort(now.begin(), now.end());
    std::sort(before.begin(), before.end());
    return now == before;
}

std::vector<Field> changedFields(const Host& now, const Host& before) {
    std::vector<Field> fields;
    if (!sameText(now.hostname, before.hostname))
        fields.push_back(Field::hostname);
    if (!sameMac(now.mac, before.mac))
        fields.push_back(Field::mac);
    if (!sameText(now.vendor, before.vendor))
        fields.push_back(Field::vendor);
    if (!samePorts(now.openPorts, before.openPorts))
        fields.push_back(Field::openPorts);
    if (!sameText(now.serviceTitle, before.serviceTitle))
        fields.push_back(Field::serviceTitle);
    return fields;
}

} // namespace

std::optional<HostChange> SnapshotDiff::changeOf(const Host* now, const Host* before) {
    if (now == nullptr) {
        return before == nullptr ? std::nullopt : std::optional(HostChange::missing(*before));
    }
    if (before == nullptr) {
        return HostChange::newHost();
    }
    auto fields = changedFields(*now, *before);
    if (fields.empty()) {
        return std::nullopt;
    }
    return HostChange::modified(std::move(fields));
}

SnapshotDiff SnapshotDiff::compute(const std::vector<Host>& current, const ScanSnapshot& baseline) {
    // Later entries replace earlier ones under the same anchor.
    std::unordered_map<std::string, const Host*> now;
    for (const Host& h : current)
        if (h.status == Host::Status::alive)
            now[MACAddress::anchor(h.mac, h.ip)] = &h;
    std::unordered_map<std::string, const Host*> before;
    for (const Host& r : baseline.hosts)
        if (r.status == Host::Status::alive)
            before[MACAddress::anchor(r.mac, r.ip)] = &r;

    SnapshotDiff diff(baseline.createdAt);
    for (const auto& [anchor, host] : now) {
        auto match = before.find(anchor);
        if (auto change = changeOf(host, match == before.end() ? nullptr : match->second)) {
            diff.counted(*change, +1);
            diff.m_changes.emplace(anchor, std::move(*change));
        }
    }
    for (const auto& [anchor, record] : before) {
        if (!now.contains(anchor)) {
            auto change = HostChange::missing(*record);
            diff.counted(change, +1);
            diff.m_changes.emplace(anchor, std::move(change));
        }
    }
    return diff;
}

void SnapshotDiff::setChange(const std::string& anchor, std::optional<HostChange> change) {
    const auto found = m_changes.find(anchor);
    if (found != m_changes.end()) {
        counted(found->second, -1);
        if (!change) {
            m_changes.erase(found);
            return;
        }
        counted(*change, +1);
        found->second = std::move(*change);
        return;
    }
    if (change) {
        counted(*change, +1);
        m_changes.emplace(anchor, std::move(*change));
    }
}

void SnapshotDiff::counted(const HostChange& change, int sign) {
    switch (change.kind()) {
    case HostChange::Kind::newHost:
        m_newCount += sign;
        break;
    case HostChange::Kind::modified:
        m_modifiedCount += sign;
        break;
    case HostChange::Kind::missing:
        m_missingCount += sign;
        break;
    }
}

int SnapshotDiff::newCount() const {
    return m_newCount;
}
int SnapshotDiff::modifiedCount() const {
    return m_modifiedCount;
}
int SnapshotDiff::missingCount() const {
    return m_missingCount;
}

std::vector<Host> SnapshotDiff::missingRecords() const {
    std::vector<Host> records;
    for (const auto& [anchor, change] : m_changes)
        if (const auto* record = change.record())
            records.push_back(*record);
    return records;
}

} // namespace quarry
