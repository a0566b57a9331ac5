#pragma once

#include <cstddef>
#include <optional>

namespace quarry::async {

// The bookkeeping of a bounded window over the indices [0, count): they start in order, with at
// most `width` started and not yet ended. It starts nothing by itself, so a caller on any one
// thread (a coroutine, or callbacks on a window's thread) decides how a start happens.
class SlidingWindow {
public:
    SlidingWindow(std::size_t count, std::size_t width)
        : m_count(count), m_width(width == 0 ? 1 : width) {}

    // The next index to start, when there is room and one is left; the caller starts it.
    std::optional<std::size_t> takeNext() {
        if (m_stopped || m_running >= m_width || m_next >= m_count) {
            return std::nullopt;
        }
        ++m_running;
        return m_next++;
    }
    // A started index has ended; it makes room for the next.
    void ended() { --m_running; }
    // No further index starts; the running ones still end.
    void stop() { m_stopped = true; }

    bool stopped() const { return m_stopped; }
    std::size_t running() const { return m_running; }
    std::size_t width() const { return m_width; }
    // Nothing runs and nothing is left to start.
    bool finished() const { return m_running == 0 && (m_stopped || m_next >= m_count); }

private:
    std::size_t m_count;
    std::size_t m_width;
    std::size_t m_next = 0;
    std::size_t m_running = 0;
    bool m_stopped = false;
};

} // namespace quarry::async
