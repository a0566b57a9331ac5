#include "app/model/hosts/frozen_host_list.h"

#include "app/model/hosts/scan_hosts.h"
#include "core/model/scan_event.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace quarry {

namespace {

// Of the window's thread, one slice of the copy.
constexpr auto kSliceTime = std::chrono::milliseconds(8);
constexpr std::size_t kStep = 256;

} // namespace

// --- FrozenHosts ----------------------------------------------------------------------------

std::vector<Host> FrozenHosts::take() && {
    if (m_replaced) {
        copyFrom(*m_replaced, [] { return true; });
        m_replaced.reset();
    }
    std::vector<Host> hosts = std::move(m_copied);
    hosts.reserve(hosts.size() + m_keptAside.size());
    m_keptAside.forEach(
        [&hosts](std::uint32_t address) { hosts.push_back(UnansweredEvent::record(address)); });
    return hosts;
}

bool FrozenHosts::copyFrom(const std::vector<Host>& list, const std::function<bool()>& goOn) {
    while (m_copied.size() < m_count) {
        for (std::size_t step = 0; step < kStep && m_copied.size() < m_count; ++step) {
            const std::size_t next = m_copied.size();
            const bool removed =
                m_nextRemoved < m_removed.size() && m_removed[m_nextRemoved] == next;
            if (!m_kept.empty() && m_kept.begin()->first == next) {
                m_copied.push_back(std::move(m_kept.extract(m_kept.begin()).mapped()));
            } else {
                m_copied.push_back(list[next - m_copiedRemoved]);
            }
            if (removed) {
                ++m_nextRemoved;
                ++m_copiedRemoved;
            }
        }
        if (!goOn()) {
            break;
        }
    }
    return m_copied.size() == m_count;
}

bool FrozenHosts::isCopied(std::size_t position) const {
    return position + m_copiedRemoved < m_copied.size();
}

std::optional<std::size_t> FrozenHosts::frozenPosition(std::size_t position) const {
    // Of the hosts not yet copied, the i-th one taken out stood at m_removed[i]; the host now at
    // `position` stands after each of them with m_removed[i] - i <= position + m_copiedRemoved,
    // a bound that never decreases with i.
    const std::size_t shifted = position + m_copiedRemoved;
    std::size_t low = m_nextRemoved;
    std::size_t high = m_removed.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (m_removed[middle] - (middle - m_nextRemoved) <= shifted) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const std::size_t frozen = shifted + (low - m_nextRemoved);
    if (frozen >= m_count) {
        return std::nullopt;
    }
    return frozen;
}

void FrozenHosts::updating(const std::vector<Host>& list, std::size_t position) {
    if (isCopied(position)) {
        return;
    }
    if (const auto frozen = frozenPosition(position)) {
        m_kept.try_emplace(*frozen, list[position]);
    }
}

void FrozenHosts::removing(const std::vector<Host>& list,
                           const std::vector<std::size_t>& positions) {
    std::size_t copiedRemoved = 0;
    std::vector<std::size_t> removed;
    for (const std::size_t position : positions) {
        if (isCopied(position)) {
            ++copiedRemoved;
        } else if (const auto frozen = frozenPosition(position)) {
            m_kept.try_emplace(*frozen, list[position]);
            removed.push_back(*frozen);
        }
    }
    m_copiedRemoved += copiedRemoved;
    std::vector<std::size_t> merged;
    merged.reserve(m_removed.size() - m_nextRemoved + removed.size());
    std::merge(m_removed.begin() + static_cast<std::ptrdiff_t>(m_nextRemoved), m_removed.end(),
               removed.begin(), removed.end(), std::back_inserter(merged));
    m_removed = std::move(merged);
    m_nextRemoved = 0;
}

// --- FrozenHostList -------------------------------------------------------------------------

FrozenHostList::FrozenHostList(const ScanHosts& hosts, Done done, QObject* parent)
    : QObject(parent), m_hosts(hosts), m_done(std::move(done)) {
    m_frozen.m_count = hosts.all().size();
    m_frozen.m_keptAside = hosts.keptAside();
    m_frozen.m_copied.reserve(m_frozen.m_count);
    connect(&hosts, &ScanHosts::hostUpdating, this, [this](int index) {
        m_frozen.updating(m_hosts.all(), static_cast<std::size_t>(index));
    });
    connect(&hosts, &ScanHosts::hostsRemoving, this,
            [this](const std::vector<std::size_t>& positions) {
                m_frozen.removing(m_hosts.all(), positions);
            });
    connect(&hosts, &ScanHosts::hostsDropped, this, &FrozenHostList::replaced);
    QTimer::singleShot(0, this, &FrozenHostList::copySlice);
}

void FrozenHostList::copySlice() {
    if (!m_done) {
        return; // handed over
    }
    const auto until = std::chrono::steady_clock::now() + kSliceTime;
    if (m_frozen.copyFrom(m_hosts.all(),
                          [until] { return std::chrono::steady_clock::now() < until; })) {
        handOver();
        return;
    }
    QTimer::singleShot(0, this, &FrozenHostList::copySlice);
}

void FrozenHostList::replaced(const std::shared_ptr<const std::vector<Host>>& list) {
    if (!m_done) {
        return;
    }
    m_frozen.m_replaced = list;
    handOver();
}

void FrozenHostList::handOver() {
    disconnect(&m_hosts, nullptr, this, nullptr);
    // Once only: whatever happens next, this copy is done.
    std::exchange(m_done, nullptr)(std::exchange(m_frozen, {}));
}

} // namespace quarry
