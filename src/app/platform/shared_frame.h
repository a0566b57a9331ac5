#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace quarry {

class TimerFactory;
class TimerHandle;

// What a frame runs, in this order: the work that the models take in from other threads, then
// the views' refreshes and animations that show it, so a frame shows what came in it.
enum class FrameStage {
    models,
    views,
};

// The beat that everything following the frame shares (the models' wake-up, the views' refreshes
// and animations), so that together they wake the main thread once a frame. It beats while at
// least one subscription lives, the first time a frame after that subscription, then a frame
// after each beat began. Those who follow it leave it after a frame without work of theirs:
// while it beats, each of them ran within the last frame or is waiting for the next, and while
// it does not, none ran within the last frame. Main thread only.
class SharedFrame : public std::enable_shared_from_this<SharedFrame> {
public:
    explicit SharedFrame(TimerFactory& timers);
    ~SharedFrame();

    // `tick` runs at every beat while the handle lives, in its stage, after the ticks of its stage
    // subscribed before it. One subscribed during a beat's first stage for its second runs in that
    // beat.
    std::unique_ptr<TimerHandle> subscribe(FrameStage stage, std::function<void()> tick);
    bool isBeating() const { return m_timer != nullptr; }

private:
    class Subscription;
    struct Subscriber {
        int id;
        FrameStage stage;
        std::function<void()> tick;
    };

    void unsubscribe(int id);
    void beat();
    void runStage(FrameStage stage);
    void armNextBeat();

    TimerFactory& m_timers;
    std::vector<Subscriber> m_subscribers;
    std::unique_ptr<TimerHandle> m_timer;
    int m_nextId = 0;
};

} // namespace quarry
