#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

#include "app/platform/timer_factory.h"

class QAnimationDriver;

namespace quarry {

// The views' one frame. The pending refreshes (DisplayRefresh) and every running Qt animation
// (a pulse, a fill, a fade) advance together from one timer, so a frame that several of them
// change is laid out and drawn once, not once per timer. It ticks only while something waits
// for it. Main thread only; it lives as long as the application.
class FrameClock : public QObject {
    Q_OBJECT
public:
    // 30 frames a second: smooth enough for a pulse or a fill, and half the wake-ups, layouts and
    // paints of the screen's rate while a run changes the window at every frame. The models'
    // wake-ups follow the same frame.
    static constexpr std::chrono::milliseconds kFrame = kFrameInterval;

    // Made on first use; the application's animations follow it from then on.
    static FrameClock& instance();

    // `run` goes at the next frame unless `owner` is removed or destroyed first.
    void add(QObject* owner, std::function<void()> run);
    void remove(QObject* owner);
    bool hasPending() const { return !m_pending.empty(); }

    // The frame: animations advance, then the pending refreshes run. Also run at once by a
    // flush (a picture is about to be taken).
    void runFrame();

private:
    explicit FrameClock(QObject* parent);
    void setAnimating(bool animating);
    void scheduleFrame();

    QTimer m_timer;
    QElapsedTimer m_sinceFrame;
    struct Pending {
        QPointer<QObject> owner;
        std::function<void()> run;
    };

    std::vector<Pending> m_pending;
    QAnimationDriver* m_animations = nullptr;
    bool m_animating = false;
};

} // namespace quarry
