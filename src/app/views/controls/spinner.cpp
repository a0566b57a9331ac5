#include "app/views/controls/spinner.h"

#include <QPainter>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/controls/animation_clock.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

constexpr int kSteps = 12;

// How long one step lasts, in seconds.
double stepSeconds(Spinner::Look look) {
    return look == Spinner::Look::ring ? 0.080 : 1.0 / kSteps;
}

// The step the animation clock is at.
int stepNow(Spinner::Look look) {
    return static_cast<int>(
        static_cast<long long>(std::floor(animationClockSeconds() / stepSeconds(look))) % kSteps);
}

} // namespace

Spinner::Spinner(Look look, int side, QWidget* parent)
    : QWidget(parent), m_look(look), m_side(side) {
    setFixedSize(side, side);
}

QSize Spinner::sizeHint() const {
    return {m_side, m_side};
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The spokes show the clock's step from the first paint; the ring starts upright.
    if (m_look == Look::spokes) {
        m_step = stepNow(m_look);
    }
    m_frames.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frames.stop();
}

void Spinner::turn() {
    const int step = stepNow(m_look);
    if (step != m_step) {
        m_step = step;
        update();
    }
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_look == Look::ring) {
        paintRing(painter);
    } else {
        paintSpokes(painter);
    }
}

void Spinner::paintSpokes(QPainter& painter) const {
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = m_side / 2.0;
    const qreal inner = outer * 0.45;
    QPen pen;
    pen.setWidthF(std::max(1.5, m_side / 9.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSteps; ++i) {
        const int age = (m_step - i + kSteps) % kSteps;
        pen.setColor(toQColor(Theme::textDim, 1.0 - 0.75 * age / (kSteps - 1)));
        painter.setPen(pen);
        const qreal angle = 2 * M_PI * i / kSteps - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(direction * inner, direction * (outer - pen.widthF() / 2));
    }
}

void Spinner::paintRing(QPainter& painter) const {
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(whiteAt(0.12), 1.5));
    painter.drawEllipse(ring);
    painter.setPen(QPen(toQColor(Theme::textDim), 1.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise in sixteenths of a degree; a step is 30 degrees.
    const int angle = m_step * (360 / kSteps);
    painter.drawArc(ring, (90 - angle) * 16, -110 * 16);
}

} // namespace quarry
