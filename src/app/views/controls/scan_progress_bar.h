#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include "app/views/frame_ticker.h"

namespace quarry {

// The thin (2 px) progress bar of the window. Visible only while active: a faint track, an
// accent fill for the share done (animated over 0.25 s, never clamped above), and, while the
// amount of work is unknown, a bright band sweeping across every 1.6 s. The sweep is redrawn at
// every frame only while the bar is both active and indeterminate.
class ScanProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit ScanProgressBar(QWidget* parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setIndeterminate(bool indeterminate);
    bool isIndeterminate() const { return m_indeterminate; }
    // Whether the sweep is being redrawn.
    bool isSweeping() const { return m_sweepFrames.isRunning(); }

    // The x of the sweep band's leading edge at `seconds` on the animation clock, for a bar
    // `width` wide: from -140 to `width`, once every 1.6 s.
    static double sweepLeadingEdge(double seconds, double width);
    static constexpr double kSweepWidth = 140;
    static constexpr double kSweepPeriod = 1.6;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSweepTimer();

    double m_fraction = 0;
    bool m_active = false;
    bool m_indeterminate = false;
    QVariantAnimation m_fillAnimation;
    QVariantAnimation m_opacityAnimation;
    FrameTicker m_sweepFrames{[this] { update(); }};
};

} // namespace quarry
