#pragma once

#include <QWidget>

#include "app/views/frame_ticker.h"

namespace quarry {

// The status bar's small busy indicator: a 10 px ring with a turning arc, animated only while
// it is visible.
class MiniSpinner : public QWidget {
    Q_OBJECT
public:
    explicit MiniSpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void turn();

    FrameTicker m_frames{[this] { turn(); }};
    int m_angle = 0;
};

} // namespace quarry
