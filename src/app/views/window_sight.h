#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace quarry {

// Whether the user may see a window of the application, and when one may have come back into
// sight. A window is in sight while the system exposes it and it is not minimised: an unmapped,
// minimised or hidden window, or one on another desktop, is not. A window shown and not yet
// exposed for the first time is in sight too: it is on its way to the screen, and its first
// paint is to show what is current. A widget drawn off screen for a picture
// (Qt::WA_DontShowOnScreen) is in sight while it is shown, since it is painted as if it were. An
// application that has made no window (a picture or a test of widgets never shown) counts as in
// sight: nothing says it is hidden. Main thread only.
class WindowSight : public QObject {
    Q_OBJECT

public:
    explicit WindowSight(QObject* parent = nullptr);

    // Each window it meets is watched from then on for its exposures alone.
    bool anyInSight();

    // Watches the windows until one comes into sight, then emits cameIntoSight() once. The
    // application's other events pass by it only while it waits.
    void awaitSight();
    bool isAwaiting() const { return m_awaiting; }

signals:
    void cameIntoSight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchExposures(QWindow* window);
    void check();

    std::vector<QPointer<QWindow>> m_watched;
    bool m_awaiting = false;
};

} // namespace quarry
