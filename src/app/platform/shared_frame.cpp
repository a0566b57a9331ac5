#include "app/platform/shared_frame.h"

#include "app/platform/timer_factory.h"

#include <algorithm>
#include <utility>

namespace quarry {

class SharedFrame::Subscription final : public TimerHandle {
public:
    Subscription(std::weak_ptr<SharedFrame> frame, int id) : m_frame(std::move(frame)), m_id(id) {}
    ~Subscription() override {
        if (auto frame = m_frame.lock()) {
            frame->unsubscribe(m_id);
        }
    }

private:
    std::weak_ptr<SharedFrame> m_frame;
    int m_id;
};

SharedFrame::SharedFrame(TimerFactory& timers) : m_timers(timers) {}

SharedFrame::~SharedFrame() = default;

std::unique_ptr<TimerHandle> SharedFrame::subscribe(FrameStage stage, std::function<void()> tick) {
    const int id = m_nextId++;
    m_subscribers.push_back({id, stage, std::move(tick)});
    if (!m_timer) {
        armNextBeat();
    }
    return std::make_unique<Subscription>(weak_from_this(), id);
}

void SharedFrame::unsubscribe(int id) {
    std::erase_if(m_subscribers,
                  [id](const Subscriber& subscriber) { return subscriber.id == id; });
    if (m_subscribers.empty()) {
        m_timer.reset();
    }
}

// A timer for each beat, started as the beat begins: a late beat (a busy main thread) delays the
// next one, so beats are never closer than a frame.
void SharedFrame::armNextBeat() {
    m_timer = m_timers.singleShot(m_timers.frameInterval(), [this] { beat(); });
}

void SharedFrame::beat() {
    armNextBeat(); // dropped again if every subscription goes during the beat
    runStage(FrameStage::models);
    runStage(FrameStage::views);
}

// Ticks may subscribe and unsubscribe, their own or others': each runs from a copy, and only
// while it is still subscribed.
void SharedFrame::runStage(FrameStage stage) {
    std::vector<int> ids;
    for (const Subscriber& subscriber : m_subscribers) {
        if (subscriber.stage == stage) {
            ids.push_back(subscriber.id);
        }
    }
    for (const int id : ids) {
        const auto found = std::ranges::find(m_subscribers, id, &Subscriber::id);
        if (found != m_subscribers.end()) {
            const auto tick = found->tick;
            tick();
        }
    }
}

} // namespace quarry
