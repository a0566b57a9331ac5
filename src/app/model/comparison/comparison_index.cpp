#include "app/model/comparison/comparison_index.h"

#include "core/model/ipv4.h"
#include "core/model/mac_address.h"
#include "core/report/snapshot_diff.h"

#include <algorithm>

namespace quarry {

namespace {

using Key = ComparisonIndex::Key;

// No key is 0: a MAC key carries this bit, an address key the next one.
constexpr Key kMac = Key{1} << 62;
constexpr Key kAddress = Key{1} << 61;

Key macKey(const MACAddress& mac) {
    Key key = 0;
    for (const auto byte : mac.bytes()) {
        key = (key << 8) | byte;
    }
    return kMac | key;
}

// The key of an anchor's text; `odd` for a text that is neither canonical form.
Key keyOfText(std::string_view text) {
    if (const auto address = IPv4::canonical(text)) {
        return kAddress | *address;
    }
    // A saved scan may hold a MAC's text as an address.
    if (const auto mac = MACAddress::parse(text); mac && mac->canonical() == text) {
        return macKey(*mac);
    }
    return ComparisonIndex::odd;
}

std::string textOf(Key key) {
    if ((key & kAddress) != 0) {
        return IPv4::string(static_cast<std::uint32_t>(key & 0xFFFF'FFFFu));
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (int shift = 44; shift >= 0; shift -= 4) {
        hex += kDigits[(key >> shift) & 0xF];
    }
    return MACAddress::parse(hex)->canonical();
}

} // namespace

std::optional<Key> ComparisonIndex::keyOf(const Host& host) {
    if (host.status != Host::Status::alive) {
        return std::nullopt;
    }
    if (host.mac) {
        if (const auto mac = MACAddress::parse(*host.mac)) {
            return macKey(*mac);
        }
    }
    return keyOfText(host.ip);
}

std::shared_ptr<const ComparisonIndex::Baseline>
ComparisonIndex::baselineOf(std::shared_ptr<const ScanSnapshot> snapshot) {
    auto baseline = std::make_shared<Baseline>();
    baseline->records.reserve(snapshot->hosts.size());
    for (const Host& record : snapshot->hosts) {
        // An odd anchor's text is never one of a key: no followed host can match it.
        const auto key = keyOf(record);
        if (key && *key != odd) {
            baseline->records[*key] = &record; // the later record counts
        }
        baseline->oddAnchors = baseline->oddAnchors || key == odd;
    }
    baseline->snapshot = std::move(snapshot);
    return baseline;
}

ComparisonIndex ComparisonIndex::build(const std::vector<Host>& hosts,
                                       std::shared_ptr<const Baseline> baseline) {
    ComparisonIndex index;
    index.m_baseline = std::move(baseline);
    index.m_keys.reserve(hosts.size());
    index.m_counts.reserve(hosts.size());
    for (const Host& host : hosts) {
        const Key key = keyOf(host).value_or(0);
        index.m_keys.push_back(key);
        if (key != 0 && key != odd) {
            index.counted(key, +1);
        }
    }
    return index;
}

std::optional<SnapshotDiff> ComparisonIndex::wholeDiff(const std::vector<Host>& hosts) const {
    if (m_keys.size() != hosts.size() || m_baseline->oddAnchors ||
        std::find(m_keys.begin(), m_keys.end(), odd) != m_keys.end()) {
        return std::nullopt;
    }
    SnapshotDiff diff(m_baseline->snapshot->createdAt);
    // Of the hosts that share an anchor the later counts: read from the last, each anchor once.
    std::unordered_set<Key> shared;
    for (std::size_t position = hosts.size(); position-- > 0;) {
        const Key key = m_keys[position];
        if (key == 0 || (m_counts.at(key) > 1 && !shared.insert(key).second)) {
            continue;
        }
        const auto match = m_baseline->records.find(key);
        const Host& host = hosts[position];
        if (auto change = SnapshotDiff::changeOf(
                &host, match == m_baseline->records.end() ? nullptr : match->second)) {
            diff.setChange(MACAddress::anchor(host.mac, host.ip), std::move(change));
        }
    }
    for (const auto& [key, record] : m_baseline->records) {
        if (!m_counts.contains(key)) {
            diff.setChange(MACAddress::anchor(record->mac, record->ip),
                           HostChange::missing(*record));
        }
    }
    return diff;
}

void ComparisonIndex::counted(Key key, int sign) {
    auto& count = m_counts[key];
    count += sign;
    if (count == 0) {
        m_counts.erase(key);
    }
}

bool ComparisonIndex::removing(const std::vector<Host>& hosts,
                               const std::vector<std::size_t>& positions) {
    if (m_keys.size() != hosts.size()) {
        return false;
    }
    for (const std::size_t position : positions) {
        if (position >= m_keys.size() || m_keys[position] == odd) {
            return false;
        }
        if (const Key key = m_keys[position]; key != 0) {
            counted(key, -1);
            m_touched.insert(key);
        }
    }
    std::size_t kept = 0;
    auto next = positions.begin();
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (next != positions.end() && *next == i) {
            ++next;
            continue;
        }
        m_keys[kept++] = m_keys[i];
    }
    m_keys.resize(kept);
    return true;
}

std::optional<ComparisonIndex::Patch> ComparisonIndex::follow(const std::vector<Host>& hosts,
                                                              std::vector<std::size_t> changed) {
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // The changed host that holds each anchor now.
    std::unordered_map<Key, std::size_t> holders;
    for (const std::size_t position : changed) {
        if (position >= hosts.size()) {
            return std::nullopt;
        }
        if (position >= m_keys.size()) {
            m_keys.resize(position + 1, 0); // appended
        }
        const Key before = m_keys[position];
        const Key now = keyOf(hosts[position]).value_or(0);
        if (before == odd || now == odd) {
            return std::nullopt;
        }
        if (before != 0) {
            counted(before, -1);
            m_touched.insert(before);
        }
        if (now != 0) {
            counted(now, +1);
            m_touched.insert(now);
            holders[now] = position;
        }
        m_keys[position] = now;
    }
    if (m_keys.size() != hosts.size()) {
        return std::nullopt; // a change went by unseen
    }
    Patch patch;
    patch.reserve(m_touched.size());
    for (const Key key : m_touched) {
        const Host* now = nullptr;
        if (const auto count = m_counts.find(key); count != m_counts.end()) {
            const auto holder = holders.find(key);
            if (count->second > 1 || holder == holders.end()) {
                return std::nullopt;
            }
            now = &hosts[holder->second];
        }
        const auto record = m_baseline->records.find(key);
        patch.emplace_back(
            textOf(key), SnapshotDiff::changeOf(
                             now, record == m_baseline->records.end() ? nullptr : record->second));
    }
    m_touched.clear();
    return patch;
}

} // namespace quarry
