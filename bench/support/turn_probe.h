// How long the main thread keeps an event waiting: whole turns, the X client's work and several
// events of one turn included, which timing each event on its own misses.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace bench {

// From its own thread, posts an event to `target`'s thread every `period`; the longest wait of
// one until it was handled since restart() is what the window could not paint during.
class TurnProbe {
public:
    explicit TurnProbe(QObject* target,
                       std::chrono::milliseconds period = std::chrono::milliseconds(2))
        : m_target(target) {
        m_thread = std::jthread([this, period](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const auto sent = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    m_target,
                    [this, sent] {
                        record(std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - sent)
                                   .count());
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(period);
            }
        });
    }

    void restart() {
        const std::lock_guard lock(m_mutex);
        m_longest = 0;
        m_handled = 0;
    }
    double longest() {
        const std::lock_guard lock(m_mutex);
        return m_longest;
    }
    // Events handled since restart(): none means the probe saw nothing and its figure is empty.
    long handled() {
        const std::lock_guard lock(m_mutex);
        return m_handled;
    }

private:
    void record(double wait) {
        const std::lock_guard lock(m_mutex);
        m_longest = std::max(m_longest, wait);
        ++m_handled;
    }

    QObject* m_target;
    std::mutex m_mutex;
    double m_longest = 0;
    long m_handled = 0;
    std::jthread m_thread;
};

} // namespace bench
