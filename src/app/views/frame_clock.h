#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

#include "app/platform/timer_factory.h"
#include "app/views/window_sight.h"

class QAnimationDriver;

namespace quarry {

// The views' one frame. The pending refreshes (DisplayRefresh) and every running Qt animation
// (a pulse, a fill, a fade) advance together, so a frame that several of them change is laid out
// and drawn once, not once per timer. It follows the application's frame (TimerFactory::frame()),
// after the models' work of the same beat, only while something waits for it and a window is in
// sight (WindowSight): a minimised or hidden window costs no frame. When one comes back into
// sight, a refresh that waited runs once and the animations jump to where they would be by then,
// or end. After a quiet frame, the next one runs at the next turn of the event loop. Main thread
// only; it lives as long as the application.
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
    // Whether frames come: false after a frame with nothing to do, and while no window is in
    // sight.
    bool isTicking() const { return m_frames != nullptr; }

    // The frame: animations advance, then the pending refreshes run. Also run at once by a
    // flush (a picture is about to be taken), whether a window is in sight or not.
    void runFrame();

private:
    explicit FrameClock(QObject* parent);
    // Qt's animations go back to Qt's own timer, at the application's end.
    static void releaseAnimations();
    void setAnimating(bool animating);
    bool hasWork() const { return m_animating || !m_pending.empty(); }
    void scheduleFrame();
    void frameBegan();
    void pauseUntilSight();
    std::chrono::milliseconds sinceFrame() const;

    // After a quiet frame, the next one runs at the next turn of the event loop.
    QTimer m_soon;
    // The application's frame, followed while something waits for a frame and a window is in
    // sight, and for one frame after.
    std::unique_ptr<TimerHandle> m_frames;
    WindowSight m_sight;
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
