#pragma once

#include <QObject>

#include <functional>

namespace quarry {

// A view's refresh, held back to the screen's rate: request() asks for it, and it runs once at
// the next frame however many requests came in between. The pending refreshes of every view run
// together at FrameClock's frame, with the animations: chrome that follows a run's events (the
// status line, the progress bar, the welcome view's place) is brought up to date as often as the
// screen can show it, not at every event. After a quiet frame a request runs at the next turn of
// the event loop; while no window is in sight, it waits for one. Main thread only.
class DisplayRefresh : public QObject {
    Q_OBJECT

public:
    // Owned by `owner`, whose refresh it runs.
    DisplayRefresh(QObject* owner, std::function<void()> refresh);
    ~DisplayRefresh() override;

    bool isPending() const { return m_pending; }

    // Runs every pending refresh now: a picture is about to be taken, or a test reads the views.
    static void flushAll();

public slots:
    void request();

private:
    void run();

    std::function<void()> m_refresh;
    bool m_pending = false;
};

} // namespace quarry
