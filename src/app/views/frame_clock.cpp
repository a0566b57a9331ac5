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

} // namespace

FrameClock& FrameClock::instance() {
    static QPointer<FrameClock> clock;
    if (!clock) {
        clock = new FrameClock(QCoreApplication::instance());
    }
    return *clock;
}

FrameClock::FrameClock(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::runFrame);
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

// After a quiet frame, the next one runs at the next turn of the event loop.
void FrameClock::scheduleFrame() {
    if (m_timer.isActive()) {
        return;
    }
    const auto sinceFrame =
        m_sinceFrame.isValid() ? std::chrono::milliseconds(m_sinceFrame.elapsed()) : kFrame;
    m_timer.start(std::max(kFrame - sinceFrame, std::chrono::milliseconds(0)));
}

void FrameClock::runFrame() {
    m_timer.stop();
    m_sinceFrame.start();
    if (m_animating) {
        m_animations->advance();
    }
    // Refreshes asked for by these ones wait for the next frame.
    // One may take others with it (a view rebuilt): those are skipped.
    for (const Pending& pending : std::exchange(m_pending, {})) {
        if (pending.owner) {
            pending.run();
        }
    }
    if (m_animating) {
        scheduleFrame();
    }
}

} // namespace quarry
