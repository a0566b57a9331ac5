#pragma once

#include "core/model/host.h"
#include "core/report/host_change.h"
#include "core/report/scan_snapshot.h"

#include <chrono>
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

    // Look a host up under MACAddress::anchor(host.mac, host.ip).
    const Changes& changesByAnchor() const { return m_changes; }
    std::chrono::sys_seconds baselineCreatedAt() const { return m_baselineCreatedAt; }

    int newCount() const;
    int modifiedCount() const;
    int missingCount() const;
    // The baseline records of the missing devices, in no defined order.
    std::vector<Host> missingRecords() const;

private:
    int count(HostChange::Kind kind) const;

    Changes m_changes;
    std::chrono::sys_seconds m_baselineCreatedAt;
};

} // namespace quarry
