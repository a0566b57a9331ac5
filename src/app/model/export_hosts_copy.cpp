#include "app/model/export_hosts_copy.h"

#include "app/model/removed_positions.h"
#include "app/model/scan_hosts.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace quarry {

namespace {

// Of the window's thread, one slice of the copy.
constexpr auto kSliceTime = std::chrono::milliseconds(8);
constexpr std::size_t kStep = 256;
// Hosts per block: a worker frees the copy a block at a time as it turns hosts into rows.
constexpr std::size_t kBlockSize = 4096;
constexpr std::size_t kCopied = std::numeric_limits<std::size_t>::max();

} // namespace

ExportHostsCopy::ExportHostsCopy(const ScanHosts& hosts, std::vector<std::size_t> positions,
                                 Done done, QObject* parent)
    : QObject(parent), m_hosts(hosts), m_positions(std::move(positions)), m_done(std::move(done)) {
    connect(&hosts, &ScanHosts::hostsRemoving, this, &ExportHostsCopy::hostsRemoving);
    connect(&hosts, &ScanHosts::hostsReplacing, this, &ExportHostsCopy::hostsReplacing);
    m_blocks.reserve(m_positions.size() / kBlockSize + 1);
    QTimer::singleShot(0, this, &ExportHostsCopy::copySlice);
}

void ExportHostsCopy::copySlice() {
    if (!m_done) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + kSliceTime;
    while (m_next < m_positions.size()) {
        for (std::size_t step = 0; step < kStep && m_next < m_positions.size(); ++step) {
            copyNext();
        }
        if (std::chrono::steady_clock::now() >= until) {
            break;
        }
    }
    if (m_next < m_positions.size()) {
        QTimer::singleShot(0, this, &ExportHostsCopy::copySlice);
        return;
    }
    finish();
}

void ExportHostsCopy::copyNext() {
    if (m_blocks.empty() || m_blocks.back().size() == kBlockSize) {
        m_blocks.emplace_back().reserve(std::min(kBlockSize, m_positions.size() - m_next));
    }
    const std::size_t position = m_positions[m_next];
    if (position == kCopied) {
        const auto early = m_early.find(m_next);
        m_blocks.back().push_back(std::move(early->second));
        m_early.erase(early);
    } else {
        m_blocks.back().push_back(m_hosts.all()[position]);
    }
    ++m_next;
}

void ExportHostsCopy::finish() {
    // Once only: whatever happens next, this copy is done.
    std::exchange(m_done, nullptr)(std::exchange(m_blocks, {}));
}

void ExportHostsCopy::hostsRemoving(const std::vector<std::size_t>& positions) {
    const RemovedPositions removed(positions);
    const auto& hosts = m_hosts.all();
    for (std::size_t slot = m_next; slot < m_positions.size(); ++slot) {
        std::size_t& position = m_positions[slot];
        if (position == kCopied) {
            continue;
        }
        if (removed.contains(position)) {
            m_early.emplace(slot, hosts[position]);
            position = kCopied;
        } else {
            position = removed.shifted(position);
        }
    }
}

void ExportHostsCopy::hostsReplacing() {
    if (!m_done) {
        return;
    }
    // The list the positions index goes now: what is left of it is copied before it does.
    while (m_next < m_positions.size()) {
        copyNext();
    }
}

} // namespace quarry
