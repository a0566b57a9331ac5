#pragma once

#include "core/model/host.h"
#include "core/report/host_change.h"
#include "core/report/scan_snapshot.h"
#include "core/report/snapshot_diff.h"

#include <QObject>

#include <optional>
#include <vector>

namespace quarry {

// The comparison of the listed hosts with a saved scan, the baseline. It reads the host list it
// is made with, which must outlive it; its owner says when the hosts changed enough to compare
// again.
class ScanComparison : public QObject {
    Q_OBJECT

public:
    explicit ScanComparison(const std::vector<Host>& hosts, QObject* parent = nullptr);

    const std::optional<ScanSnapshot>& baseline() const { return m_baseline; }
    // Sets the baseline and compares the hosts with it at once.
    void setBaseline(std::optional<ScanSnapshot> baseline);
    const std::optional<SnapshotDiff>& diff() const { return m_diff; }
    // Compares the hosts with the baseline again (nothing without one).
    void recompute();
    // Drops the baseline and the diff.
    void clear();
    // Drops the diff until the next comparison; the baseline stays.
    void dropDiff();
    // The host's change against the baseline, or nothing.
    std::optional<HostChange> change(const Host& host) const;

signals:
    void baselineChanged();
    void diffChanged();

private:
    void setDiff(std::optional<SnapshotDiff> diff);

    const std::vector<Host>& m_hosts;
    std::optional<ScanSnapshot> m_baseline;
    std::optional<SnapshotDiff> m_diff;
};

} // namespace quarry
