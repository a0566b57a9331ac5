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

    SnapshotDiff diff;
    diff.m_baselineCreatedAt = baseline.createdAt;
    for (const auto& [anchor, host] : now) {
        auto match = before.find(anchor);
        if (match == before.end()) {
            diff.m_changes.emplace(anchor, HostChange::newHost());
            continue;
        }
        auto fields = changedFields(*host, *match->second);
        if (!fields.empty())
            diff.m_changes.emplace(anchor, HostChange::modified(std::move(fields)));
    }
    for (const auto& [anchor, record] : before)
        if (!now.contains(anchor))
            diff.m_changes.emplace(anchor, HostChange::missing(*record));
    return diff;
}

int SnapshotDiff::count(HostChange::Kind kind) const {
    return static_cast<int>(std::count_if(m_changes.begin(), m_changes.end(),
                                          [&](const auto& e) { return e.second.kind() == kind; }));
}

int SnapshotDiff::newCount() const {
    return count(HostChange::Kind::newHost);
}
int SnapshotDiff::modifiedCount() const {
    return count(HostChange::Kind::modified);
}
int SnapshotDiff::missingCount() const {
    return count(HostChange::Kind::missing);
}

std::vector<Host> SnapshotDiff::missingRecords() const {
    std::vector<Host> records;
    for (const auto& [anchor, change] : m_changes)
        if (const auto* record = change.record())
            records.push_back(*record);
    return records;
}

} // namespace quarry
