#pragma once

#include <QWidget>

#include "app/views/frame_ticker.h"

namespace quarry {

// The decorative radar: three accent rings, a cross hair and a glowing centre dot; while active,
// a sweep turns clockwise once every 3 s. It is redrawn at every frame only while it is active
// and on screen.
class RadarView : public QWidget {
    Q_OBJECT

public:
    explicit RadarView(int side = 120, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    // The side of the square it occupies.
    void setSide(int side);
    int side() const { return m_side; }
    bool isAnimating() const { return m_frames.isRunning(); }

    // The sweep's angle in degrees, clockwise from 3 o'clock, at `seconds` on the animation
    // clock: 120 degrees a second.
    static double sweepAngle(double seconds);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();

    int m_side;
    bool m_active = false;
    FrameTicker m_frames{[this] { update(); }};
};

} // namespace quarry
