#include "app/views/controls/radar_view.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/controls/animation_clock.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kDotDiameter = 6;
constexpr qreal kSweepOpacity = 0.55;
} // namespace

RadarView::RadarView(int side, QWidget* parent) : QWidget(parent), m_side(side) {
    setFixedSize(m_side, m_side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RadarView::setActive(bool active) {
    if (active == m_active) {
        return;
    }
    m_active = active;
    updateTimer();
    update();
}

void RadarView::setSide(int side) {
    m_side = side;
    setFixedSize(m_side, m_side);
    update();
}

double RadarView::sweepAngle(double seconds) {
    const double angle = std::fmod(seconds * 120.0, 360.0);
    return angle < 0 ? angle + 360.0 : angle;
}

QSize RadarView::sizeHint() const {
    return {m_side, m_side};
}

void RadarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTimer();
}

void RadarView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void RadarView::updateTimer() {
    if (m_active && isVisible()) {
        m_frames.start();
    } else {
        m_frames.stop();
    }
}

void RadarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = m_side;
    const QPointF centre(size / 2, size / 2);

    // Rings, their 1 px lines inside their own bounds.
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const qreal diameter = (i + 1) * size / 3;
        const qreal opacity = (2 - i) * 0.08 + 0.1;
        painter.setPen(QPen(toQColor(Theme::accent, opacity), 1));
        const qreal radius = diameter / 2 - 0.5;
        painter.drawEllipse(centre, radius, radius);
    }

    // Cross hair.
    painter.setPen(QPen(toQColor(Theme::accent, 0.08), 1));
    painter.drawLine(QPointF(size / 2, 0), QPointF(size / 2, size));
    painter.drawLine(QPointF(0, size / 2), QPointF(size, size / 2));

    if (m_active) {
        // The bright edge leads at the sweep angle; the trail fades over the quarter turn
        // behind it. Qt's conical angles run counter-clockwise, the sweep turns clockwise.
        painter.save();
        painter.translate(centre);
        painter.rotate(sweepAngle(animationClockSeconds()));
        QConicalGradient sweep(QPointF(0, 0), 0);
        sweep.setColorAt(0, toQColor(Theme::accent, kSweepOpacity));
        sweep.setColorAt(0.25, toQColor(Theme::accent, 0));
        sweep.setColorAt(1, toQColor(Theme::accent, 0));
        QPainterPath disc;
        disc.addEllipse(QPointF(0, 0), size / 2, size / 2);
        painter.fillPath(disc, sweep);
        painter.restore();
    }

    // Centre dot with its glow.
    const qreal glow = m_active ? 6 : 2;
    const qreal dotRadius = kDotDiameter / 2;
    QRadialGradient halo(centre, dotRadius + glow);
    halo.setColorAt(dotRadius / (dotRadius + glow), toQColor(Theme::accent, 0.8));
    halo.setColorAt(1, toQColor(Theme::accent, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(centre, dotRadius + glow, dotRadius + glow);
    painter.setBrush(toQColor(Theme::accent));
    painter.drawEllipse(centre, dotRadius, dotRadius);
}

} // namespace quarry
