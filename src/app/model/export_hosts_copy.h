#pragma once

#include "core/report/export_service.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quarry {

class ScanHosts;

// The hosts an export holds, copied in its order a slice at a time between the window's other
// events, so that a million go to a worker without holding the window. They are the hosts at the
// given positions when the copy begins: one removed meanwhile is copied before it goes, and a
// list about to be replaced has the rest copied at once. A host edited meanwhile is copied as
// edited; with `aliveOnly`, a host not alive when copied is left out. Each host is copied whole
// into its row, which a worker then fills (ExportService::fillRow): the hosts are copied once. Main
// thread only.
class ExportHostsCopy : public QObject {
    Q_OBJECT

public:
    using Rows = std::vector<ExportService::Row>;
    using Done = std::function<void(Rows copied)>;

    // Begins at once; `done` runs in a later turn, unless the copy is destroyed first. `hosts`
    // must outlive the copy; `positions` index its hosts now, in the export's order.
    ExportHostsCopy(const ScanHosts& hosts, std::vector<std::size_t> positions, bool aliveOnly,
                    Done done, QObject* parent = nullptr);

private:
    void copySlice();
    void copyNext();
    bool taken(const Host& host) const;
    void finish();
    // Before a removal: the hosts leaving are copied now, the others' positions follow.
    void hostsRemoving(const std::vector<std::size_t>& positions);
    void hostsReplacing();

    const ScanHosts& m_hosts;
    // In the export's order; from m_next on, positions into the hosts as they are now, or
    // kCopied for a host copied ahead of its turn into m_early.
    std::vector<std::size_t> m_positions;
    std::size_t m_next = 0;
    bool m_aliveOnly;
    // Nothing for a host left out.
    std::unordered_map<std::size_t, std::optional<ExportService::Row>> m_early;
    Rows m_rows;
    Done m_done;
};

} // namespace quarry
