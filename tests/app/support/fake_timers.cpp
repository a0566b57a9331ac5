#include "fake_timers.h"

#include <QCoreApplication>

#include <optional>

namespace quarry::testing {

void FakeClock::advance(std::chrono::milliseconds by) {
    m_wall += by;
    m_steady += by;
}

class FakeTimers::Handle final : public TimerHandle {
public:
    Handle(std::weak_ptr<FakeTimers> owner, int id) : m_owner(std::move(owner)), m_id(id) {}
    ~Handle() override {
        if (auto owner = m_owner.lock()) {
            owner->m_timers.erase(m_id);
        }
    }

private:
    std::weak_ptr<FakeTimers> m_owner;
    int m_id;
};

std::unique_ptr<TimerHandle> FakeTimers::repeating(std::chrono::milliseconds interval,
                                                   std::function<void()> tick) {
    return add(interval, interval, std::move(tick));
}

std::unique_ptr<TimerHandle> FakeTimers::singleShot(std::chrono::milliseconds delay,
                                                    std::function<void()> fire) {
    return add(delay, std::chrono::milliseconds::zero(), std::move(fire));
}

std::unique_ptr<TimerHandle> FakeTimers::add(std::chrono::milliseconds delay,
                                             std::chrono::milliseconds interval,
                                             std::function<void()> callback) {
    const int id = m_nextId++;
    m_timers[id] = Timer{m_clock->monotonicNow() + delay, interval, std::move(callback)};
    return std::make_unique<Handle>(weak_from_this(), id);
}

void FakeTimers::advance(std::chrono::milliseconds by) {
    const auto end = m_clock->monotonicNow() + by;
    for (;;) {
        std::optional<int> next;
        for (const auto& [id, timer] : m_timers) {
            if (timer.due <= end && (!next || timer.due < m_timers.at(*next).due)) {
                next = id;
            }
        }
        if (!next) {
            break;
        }
        Timer& timer = m_timers.at(*next);
        m_clock->advance(std::chrono::duration_cast<std::chrono::milliseconds>(
            timer.due - m_clock->monotonicNow()));
        auto callback = timer.callback; // the callback may drop its own timer
        if (timer.interval.count() > 0) {
            timer.due += timer.interval;
        } else {
            m_timers.erase(*next);
        }
        callback();
        // What the callback posted runs before the next timer, as in a real event loop.
        QCoreApplication::sendPostedEvents();
    }
    m_clock->advance(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - m_clock->monotonicNow()));
}

} // namespace quarry::testing
