#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

#include "app/platform/timer_factory.h"
#include <vector>

class QAnimationDriver;

namespace quarry {

class DisplayRefresh;

// The views' one frame. The pending refreshes of DisplayRefresh and every running Qt animation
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

    void add(DisplayRefresh* refresh);
    void remove(DisplayRefresh* refresh);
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
    std::vector<QPointer<DisplayRefresh>> m_pending;
    QAnimationDriver* m_animations = nullptr;
    bool m_animating = false;
};

} // namespace quarry
