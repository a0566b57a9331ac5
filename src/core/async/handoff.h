#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace quarry {

// A value one thread gives and a worker waits for, unless the worker is asked to stop first.
template <typename T> class Handoff {
public:
    void give(T value) {
        {
            const std::lock_guard lock(m_mutex);
            m_value = std::move(value);
        }
        m_given.notify_all();
    }

    // The value once given, or nothing when `stop` is requested before.
    std::optional<T> take(std::stop_token stop) {
        std::unique_lock lock(m_mutex);
        if (!m_given.wait(lock, stop, [this] { return m_value.has_value(); })) {
            return std::nullopt;
        }
        return std::exchange(m_value, std::nullopt);
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_given;
    std::optional<T> m_value;
};

} // namespace quarry
