#include "core/discovery/scan_event_queue.h"

#include <algorithm>
#include <utility>

namespace quarry {

bool ScanEventQueue::push(ScanEvent event) {
    std::function<void()> wakeUp;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished || m_abandoned) {
            return false;
        }
        if (m_events.empty()) {
            wakeUp = m_wakeUp;
        }
        m_events.push_back(std::move(event));
    }
    m_ready.notify_one();
    if (wakeUp) {
        wakeUp();
    }
    return true;
}

void ScanEventQueue::finish() {
    std::function<void()> wakeUp;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished) {
            return;
        }
        m_finished = true;
        if (m_events.empty() && !m_abandoned) {
            wakeUp = m_wakeUp;
        }
    }
    m_ready.notify_all();
    if (wakeUp) {
        wakeUp();
    }
}

void ScanEventQueue::abandon() {
    std::deque<ScanEvent> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_wakeUp = nullptr;
        dropped.swap(m_events);
    }
    m_ready.notify_all();
}

std::optional<ScanEvent> ScanEventQueue::pop() {
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [this] { return !m_events.empty() || m_finished || m_abandoned; });
    if (m_events.empty()) {
        return std::nullopt;
    }
    ScanEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

std::vector<ScanEvent> ScanEventQueue::takeAvailable() {
    std::lock_guard lock(m_mutex);
    std::vector<ScanEvent> events(std::make_move_iterator(m_events.begin()),
                                  std::make_move_iterator(m_events.end()));
    m_events.clear();
    return events;
}

std::vector<ScanEvent> ScanEventQueue::takeAvailable(std::size_t limit) {
    std::lock_guard lock(m_mutex);
    const auto count = static_cast<std::ptrdiff_t>(std::min(limit, m_events.size()));
    std::vector<ScanEvent> events(std::make_move_iterator(m_events.begin()),
                                  std::make_move_iterator(m_events.begin() + count));
    m_events.erase(m_events.begin(), m_events.begin() + count);
    return events;
}

bool ScanEventQueue::atEnd() const {
    std::lock_guard lock(m_mutex);
    return (m_finished || m_abandoned) && m_events.empty();
}

void ScanEventQueue::setWakeUp(std::function<void()> wakeUp) {
    bool pending = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_abandoned) {
            return;
        }
        m_wakeUp = wakeUp;
        pending = !m_events.empty() || m_finished;
    }
    if (pending && wakeUp) {
        wakeUp();
    }
}

} // namespace quarry
