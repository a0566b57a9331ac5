#pragma once

#include "app/model/comparison/comparison_index.h"
#include "app/platform/disposal.h"
#include "core/model/host.h"
#include "core/report/host_change.h"
#include "core/report/scan_snapshot.h"
#include "core/report/snapshot_diff.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace quarry {

class HostListCopy;
class ScanHosts;

// The comparison of the listed hosts with a saved scan, the baseline. It reads the hosts it is
// made with, which must outlive it, and follows their changes; its owner says when they changed
// enough to compare again. Main thread only.
//
// A large comparison is worked out on a worker from a copy of the hosts, made a slice at a time
// between the window's other events; the diff is nothing until it lands, and only the latest
// request lands. Once landed, a change of a few hosts (a refresh, a removal) updates it in place
// instead. What it holds when it is replaced is freed on a worker too.
class ScanComparison : public QObject {
    Q_OBJECT

public:
    // Comparisons of at most this many hosts and records together, holding at most this many
    // bytes of text, are worked out at once: a text of megabytes takes longer than a frame to
    // compare and to copy.
    static constexpr std::size_t computedAtOnce = 8192;
    static constexpr std::size_t textBytesComputedAtOnce = 1u << 20;

    explicit ScanComparison(const ScanHosts& hosts, QObject* parent = nullptr);
    ~ScanComparison() override;

    const ScanSnapshot* baseline() const { return m_baseline.get(); }
    // Sets the baseline and compares the hosts with it.
    void setBaseline(std::optional<ScanSnapshot> baseline);
    const std::optional<SnapshotDiff>& diff() const { return m_diff; }
    // Compares the hosts with the baseline again (nothing without one): in place when only a few
    // hosts changed since the last comparison, else whole.
    void recompute();
    // Drops the baseline and the diff.
    void clear();
    // Drops the diff until the next comparison; the baseline stays.
    void dropDiff();
    // The host's change against the baseline, or nothing.
    std::optional<HostChange> change(const Host& host) const;
    // A comparison is being worked out; the diff lands when it is done.
    bool computing() const { return m_pending != Pending::none; }

signals:
    void baselineChanged();
    void diffChanged();

private:
    enum class Pending {
        none,
        copying,
        computing,
    };
    struct Outcome {
        SnapshotDiff diff;
        ComparisonIndex index;
    };

    bool computableAtOnce() const;
    void setDiff(std::optional<SnapshotDiff> diff);
    bool followed() const { return m_index.has_value() || computing(); }
    void hostChanged(int index);
    void hostsReset();
    // The next comparison follows a removal instead of comparing every host.
    void hostsRemoving(const std::vector<std::size_t>& positions);
    // Follows the changes seen since the index was made, into the diff; false when it cannot.
    bool followChanges();
    void compareWhole();
    void startCopy(std::uint64_t generation);
    void startWorker(std::vector<Host> hosts);
    void land(std::uint64_t generation, std::shared_ptr<Outcome> outcome);
    void cancelPending();
    void dropIndex();

    const ScanHosts& m_hosts;
    std::shared_ptr<const ScanSnapshot> m_baseline;
    std::size_t m_baselineTextBytes = 0;
    // The baseline's records by anchor, once a comparison made them.
    std::shared_ptr<const ComparisonIndex::Baseline> m_baselineRecords;
    std::optional<SnapshotDiff> m_diff;
    // Beside a diff that is followed in place.
    std::optional<ComparisonIndex> m_index;

    // Changes of hosts since the index or the pending comparison's copy began.
    std::vector<std::size_t> m_changed;
    bool m_tooManyChanges = false;
    bool m_reset = false;

    Pending m_pending = Pending::none;
    std::uint64_t m_generation = 0;
    std::unique_ptr<HostListCopy> m_copy;
    // Whether the latest worker has ended: a new copy waits for it, so that two copies of the
    // hosts are never held at once.
    std::shared_ptr<std::atomic<bool>> m_workerEnded;
    std::jthread m_worker;
    // Frees what it holds on a worker, after what was handed over before.
    Disposal m_dispose;
};

} // namespace quarry
