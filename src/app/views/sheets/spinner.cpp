#include "app/views/sheets/spinner.h"

#include <QPainter>

#include <cmath>

#include "app/model/theme.h"
#include "app/views/controls/animation_clock.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr int kSpokes = 12;
}

Spinner::Spinner(int side, QWidget* parent) : QWidget(parent), m_side(side) {
    setFixedSize(side, side);
    m_timer.setInterval(1000 / kSpokes);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize Spinner::sizeHint() const {
    return {m_side, m_side};
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = m_side / 2.0;
    const qreal inner = outer * 0.45;
    const int lead = int(std::floor(animationClockSeconds() * kSpokes)) % kSpokes;
    QPen pen;
    pen.setWidthF(std::max(1.5, m_side / 9.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        const int age = (lead - i + kSpokes) % kSpokes;
        pen.setColor(toQColor(Theme::textDim, 1.0 - 0.75 * age / (kSpokes - 1)));
        painter.setPen(pen);
        const qreal angle = 2 * M_PI * i / kSpokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(direction * inner, direction * (outer - pen.widthF() / 2));
    }
}

} // namespace quarry
