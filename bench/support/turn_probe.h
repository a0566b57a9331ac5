// What the window's thread lives as whole turns: a thread of its own posts an event to the main
// thread every period, and the longest wait until one was handled is the longest the window
// could not paint, however many events and whatever work between them made that turn.
#pragma once

#include "support/timed_application.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace bench {

class TurnProbe {
public:
    // Made on the main thread, once its application exists.
    explicit TurnProbe(std::chrono::milliseconds period = std::chrono::milliseconds(5))
        : m_period(period) {
        m_thread = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const auto sent = Clock::now();
                QMetaObject::invokeMethod(
                    &m_target, [this, sent] { record(sent); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(m_period);
            }
        });
    }

    // Forgets the waits seen so far, and those of the events sent before now: what held the
    // thread before is not the next step's.
    void restart() {
        const std::lock_guard lock(m_mutex);
        m_longest = 0;
        m_since = Clock::now();
    }

    // The longest wait since restart(), once every event sent before this call has been
    // handled: a wait that began before the call is counted whole. Runs the event loop
    // meanwhile; none when no event came through within a minute, and the caller has no figure.
    std::optional<double> longest() {
        const auto asked = Clock::now();
        const auto deadline = asked + std::chrono::minutes(1);
        while (lastSent() < asked) {
            if (Clock::now() > deadline) {
                return std::nullopt;
            }
            // The probe's next event wakes the loop at the latest.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const std::lock_guard lock(m_mutex);
        return m_longest;
    }

private:
    void record(Clock::time_point sent) {
        const double wait = milliseconds(Clock::now() - sent);
        const std::lock_guard lock(m_mutex);
        if (sent >= m_since) {
            m_longest = std::max(m_longest, wait);
        }
        m_lastSent = std::max(m_lastSent, sent);
    }

    Clock::time_point lastSent() {
        const std::lock_guard lock(m_mutex);
        return m_lastSent;
    }

    std::chrono::milliseconds m_period;
    // Lives on the main thread; destroyed after the thread has stopped, it drops the events
    // still posted to it.
    QObject m_target;
    std::mutex m_mutex;
    double m_longest = 0;
    Clock::time_point m_since{};
    Clock::time_point m_lastSent{};
    std::jthread m_thread;
};

} // namespace bench
