#include "core/discovery/progress_throttle.h"

#include <utility>

namespace quarry {

std::optional<int> ProgressThrottle::offer(int scanned, Clock::time_point now) {
    if (m_passedAt && now - *m_passedAt < m_interval) {
        m_held = scanned;
        return std::nullopt;
    }
    m_passedAt = now;
    m_held.reset();
    return scanned;
}

std::optional<int> ProgressThrottle::flush() {
    return std::exchange(m_held, std::nullopt);
}

} // namespace quarry
