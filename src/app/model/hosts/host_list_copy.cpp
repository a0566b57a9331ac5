#include "app/model/hosts/host_list_copy.h"

#include "app/model/hosts/scan_hosts.h"
#include "app/model/list/removed_positions.h"
#include "app/platform/disposal.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace quarry {

namespace {

// Of the window's thread, one slice of the copy.
constexpr auto kSliceTime = std::chrono::milliseconds(8);
constexpr std::size_t kStep = 256;

} // namespace

HostListCopy::HostListCopy(const ScanHosts& hosts, Done done, QObject* parent)
    : QObject(parent), m_hosts(hosts), m_done(std::move(done)) {
    connect(&hosts, &ScanHosts::hostUpdated, this, &HostListCopy::hostUpdated);
    connect(&hosts, &ScanHosts::hostsRemoved, this, &HostListCopy::hostsRemoved);
    connect(&hosts, &ScanHosts::hostsReset, this, &HostListCopy::beginAgain);
    m_copy.reserve(hosts.all().size());
    QTimer::singleShot(0, this, &HostListCopy::copySlice);
}

void HostListCopy::copySlice() {
    if (!m_done) {
        return; // abandoned
    }
    const auto& hosts = m_hosts.all();
    const auto until = std::chrono::steady_clock::now() + kSliceTime;
    while (m_copy.size() < hosts.size()) {
        const std::size_t end = std::min(hosts.size(), m_copy.size() + kStep);
        m_copy.insert(m_copy.end(), hosts.begin() + static_cast<std::ptrdiff_t>(m_copy.size()),
                      hosts.begin() + static_cast<std::ptrdiff_t>(end));
        if (std::chrono::steady_clock::now() >= until) {
            break;
        }
    }
    if (m_copy.size() < hosts.size()) {
        QTimer::singleShot(0, this, &HostListCopy::copySlice);
        return;
    }
    // Once only: whatever it does next, this copy is done.
    std::exchange(m_done, nullptr)(std::exchange(m_copy, {}));
}

void HostListCopy::beginAgain() {
    if (m_copy.size() > Disposal::worthAWorker) {
        Disposal::background().handOver(std::exchange(m_copy, {}));
    }
    m_copy.clear();
}

std::vector<Host> HostListCopy::abandon() {
    m_done = nullptr;
    return std::exchange(m_copy, {});
}

void HostListCopy::hostUpdated(int index) {
    const auto position = static_cast<std::size_t>(index);
    if (position < m_copy.size()) {
        m_copy[position] = m_hosts.all()[position];
    }
}

void HostListCopy::hostsRemoved(const std::vector<std::size_t>& positions) {
    RemovedPositions(positions).eraseFrom(m_copy);
}

} // namespace quarry
