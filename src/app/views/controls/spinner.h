#pragma once

#include <QWidget>

#include "app/views/frame_ticker.h"

namespace quarry {

// The small busy indicator. It turns a step at a time on the animation clock, drawn at the frame
// a step falls in (FrameClock), and only while it is shown: no window in sight, no frame, no step.
class Spinner : public QWidget {
    Q_OBJECT

public:
    enum class Look {
        spokes, // twelve spokes whose brightness turns once a second, `side` px (the sheets')
        ring,   // a ring with an arc turning a step every 80 ms (the status bar's, 10 px)
    };

    explicit Spinner(Look look = Look::spokes, int side = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool isAnimating() const { return m_frames.isRunning(); }
    // The step drawn, of twelve; it changes only at a frame.
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void turn();
    void paintSpokes(QPainter& painter) const;
    void paintRing(QPainter& painter) const;

    Look m_look;
    int m_side;
    int m_step = 0;
    FrameTicker m_frames{[this] { turn(); }};
};

} // namespace quarry
