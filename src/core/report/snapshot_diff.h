#pragma once

#include "core/model/host.h"
#include "core/report/host_change.h"
#include "core/report/scan_snapshot.h"

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarry {

// The comparison of the current scan with a saved baseline: for every device that differs, a
// change keyed by the device's anchor (canonical MAC, else IP text). Only devices that answer
// take part on either side, so a device dead now but alive in the baseline is `missing`.
// Linear in the number of hosts and records.
class SnapshotDiff {
public:
    using Changes = std::unordered_map<std::string, HostChange>;

    static SnapshotDiff compute(const std::vector<Host>& current, const ScanSnapshot& baseline);
    // The change of one anchor, from the alive host that holds it now and the alive baseline
    // record under it (either may be null), as compute() finds it.
    static std::optional<HostChange> changeOf(const Host* now, const Host* before);
    // An empty comparison with a baseline of that date, to be filled by setChange().
    explicit SnapshotDiff(std::chrono::sys_seconds baselineCreatedAt = {})
        : m_baselineCreatedAt(baselineCreatedAt) {}

    // Replaces the anchor's entry (none removes it): one device changed since the comparison.
    void setChange(const std::string& anchor, std::optional<HostChange> change);

    // Look a host up under MACAddress::anchor(host.mac, host.ip).
    const Changes& changesByAnchor() const { return m_changes; }
    std::chrono::sys_seconds baselineCreatedAt() const { return m_baselineCreatedAt; }

    int newCount() const;
    int modifiedCount() const;
    int missingCount() const;
    // The baseline records of the missing devices, in no defined order.
    std::vector<Host> missingRecords() const;

private:
    void counted(const HostChange& change, int sign);

    Changes m_changes;
    std::chrono::sys_seconds m_baselineCreatedAt;
    // Kept with the entries: the status bar reads them on each of its refreshes.
    int m_newCount = 0;
    int m_modifiedCount = 0;
    int m_missingCount = 0;
};

} // namespace quarry
