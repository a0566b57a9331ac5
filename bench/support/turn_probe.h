// How long the main thread makes others wait, whole turns counted: an independent thread posts
// an event to it every `interval` and the longest wait until one was handled is kept. Unlike
// timing each event inside notify(), a turn of several events, and what the window system's
// client does between them, counts as the one wait it is.
#pragma once

#include "support/timed_application.h"

#include <QObject>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace bench {

class TurnProbe {
public:
    explicit TurnProbe(std::chrono::milliseconds interval) {
        m_thread = std::jthread([this, interval](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const auto sent = Clock::now();
                QMetaObject::invokeMethod(
                    &m_target, [this, sent] { record(milliseconds(Clock::now() - sent)); },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(interval);
            }
        });
    }
    ~TurnProbe() {
        m_thread.request_stop();
        m_thread.join();
    }
    TurnProbe(const TurnProbe&) = delete;
    TurnProbe& operator=(const TurnProbe&) = delete;

    // Forgets the waits seen so far.
    void restart() {
        const std::lock_guard lock(m_mutex);
        m_longest = 0;
        m_handled = 0;
    }
    // The longest wait since the last restart, in milliseconds.
    double longest() {
        const std::lock_guard lock(m_mutex);
        return m_longest;
    }
    // How many events were handled since the last restart: a figure from none means nothing.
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

    QObject m_target; // lives on the main thread: its events are handled there
    std::mutex m_mutex;
    double m_longest = 0;
    long m_handled = 0;
    std::jthread m_thread;
};

} // namespace bench
