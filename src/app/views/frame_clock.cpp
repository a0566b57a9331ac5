#include "app/views/frame_clock.h"

#include <QAnimationDriver>
#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <utility>

namespace quarry {

namespace {

// Qt's animations, advanced by the frame instead of a timer of their own.
class FrameAnimationDriver final : public QAnimationDriver {
public:
    FrameAnimationDriver(std::function<void(bool)> runningChanged, QObject* parent)
        : QAnimationDriver(parent), m_runningChanged(std::move(runningChanged)) {}

protected:
    void start() override {
        QAnimationDriver::start();
        m_runningChanged(true);
    }
    void stop() override {
        QAnimationDriver::stop();
        m_runningChanged(false);
    }

private:
    std::function<void(bool)> m_runningChanged;
};

QPointer<FrameClock>& made() {
    static QPointer<FrameClock> clock;
    return clock;
}

} // namespace

FrameClock& FrameClock::instance() {
    if (!made()) {
        made() = new FrameClock(QCoreApplication::instance());
        // Not with the application's children: by then its event dispatcher is gone, and Qt
        // starts a timer of its own when a running driver goes.
        qAddPostRoutine(&FrameClock::releaseAnimations);
    }
    return *made();
}

void FrameClock::releaseAnimations() {
    if (!made() || !made()->m_animations) {
        return;
    }
    delete std::exchange(made()->m_animations, nullptr);
}

FrameClock::FrameClock(QObject* parent) : QObject(parent) {
    m_soon.setSingleShot(true);
    connect(&m_soon, &QTimer::timeout, this, &FrameClock::runFrame);
    connect(&m_sight, &WindowSight::cameIntoSight, this, [this] {
        if (hasWork()) {
            scheduleFrame();
        }
    });
    m_animations = new FrameAnimationDriver([this](bool running) { setAnimating(running); }, this);
    m_animations->install();
}

void FrameClock::add(QObject* owner, std::function<void()> run) {
    m_pending.push_back({owner, std::move(run)});
    scheduleFrame();
}

void FrameClock::remove(QObject* owner) {
    std::erase_if(m_pending, [owner](const Pending& pending) { return pending.owner == owner; });
}

void FrameClock::setAnimating(bool animating) {
    m_animating = animating;
    if (animating) {
        scheduleFrame();
    }
}

std::chrono::milliseconds FrameClock::sinceFrame() const {
    return m_sinceFrame.isValid() ? std::chrono::milliseconds(m_sinceFrame.elapsed()) : kFrame;
}

void FrameClock::scheduleFrame() {
    if (m_frames || m_sight.isAwaiting()) {
        return; // the next beat, or the next sight of a window, sees to it
    }
    if (!m_sight.anyInSight()) {
        m_sight.awaitSight();
        return;
    }
    SharedFrame& frame = TimerFactory::qt()->frame();
    const bool quiet = !frame.isBeating() && sinceFrame() >= kFrame;
    m_frames = frame.subscribe(FrameStage::views, [this] { frameBegan(); });
    if (quiet) {
        m_soon.start(0);
    }
}

void FrameClock::frameBegan() {
    if (!hasWork()) {
        m_frames.reset(); // a quiet frame: the next request runs at the next turn
        return;
    }
    if (!m_sight.anyInSight()) {
        pauseUntilSight();
        return;
    }
    runFrame();
}

void FrameClock::pauseUntilSight() {
    m_frames.reset();
    m_soon.stop();
    m_sight.awaitSight();
}

void FrameClock::runFrame() {
    m_soon.stop();
    m_sinceFrame.start();
    if (m_animating && m_animations) {
        m_animations->advance();
    }
    // Refreshes asked for by these ones wait for the next frame.
    // One may take others with it (a view rebuilt): those are skipped.
    for (const Pending& pending : std::exchange(m_pending, {})) {
        if (pending.owner) {
            pending.run();
        }
    }
    if (hasWork()) {
        scheduleFrame();
    }
}

} // namespace quarry
