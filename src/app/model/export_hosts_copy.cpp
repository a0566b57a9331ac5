#include "app/model/export_hosts_copy.h"

#include "app/model/removed_positions.h"
#include "app/model/scan_hosts.h"

#include <QTimer>

#include <chrono>
#include <limits>

namespace quarry {

namespace {

// Of the window's thread, one slice of the copy.
constexpr auto kSliceTime = std::chrono::milliseconds(8);
constexpr std::size_t kStep = 256;
constexpr std::size_t kCopied = std::numeric_limits<std::size_t>::max();

} // namespace

ExportHostsCopy::ExportHostsCopy(const ScanHosts& hosts, std::vector<std::size_t> positions,
                                 bool aliveOnly, Done done, QObject* parent)
    : QObject(parent), m_hosts(hosts), m_positions(std::move(positions)), m_aliveOnly(aliveOnly),
      m_done(std::move(done)) {
    connect(&hosts, &ScanHosts::hostsRemoving, this, &ExportHostsCopy::hostsRemoving);
    connect(&hosts, &ScanHosts::hostsReplacing, this, &ExportHostsCopy::hostsReplacing);
    m_rows.reserve(m_positions.size());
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
    const std::size_t position = m_positions[m_next];
    if (position == kCopied) {
        const auto early = m_early.find(m_next);
        if (early->second) {
            m_rows.push_back(std::move(*early->second));
        }
        m_early.erase(early);
    } else {
        const Host& host = m_hosts.all()[position];
        if (taken(host)) {
            m_rows.push_back(ExportService::Row{host, {}, {}});
        }
    }
    ++m_next;
}

bool ExportHostsCopy::taken(const Host& host) const {
    return !m_aliveOnly || host.status == Host::Status::alive;
}

void ExportHostsCopy::finish() {
    // Once only: whatever happens next, this copy is done.
    m_positions = {};
    m_next = 0;
    std::exchange(m_done, nullptr)(std::exchange(m_rows, {}));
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
            const Host& host = hosts[position];
            m_early.emplace(slot, taken(host) ? std::optional(ExportService::Row{host, {}, {}})
                                              : std::nullopt);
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
