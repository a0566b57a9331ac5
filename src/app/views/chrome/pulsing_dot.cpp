#include "app/views/chrome/pulsing_dot.h"

#include <QPainter>

#include "app/model/theme.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kDiameter = 6;
constexpr int kBox = 8; // room for the dot at 1.3 times its size
constexpr int kHalfBeatMs = 800;
} // namespace

PulsingDot::PulsingDot(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kBox, kBox);
    // Out and back in one loop: Qt's animations do not reverse on their own.
    m_beat.setDuration(2 * kHalfBeatMs);
    m_beat.setStartValue(0.0);
    m_beat.setKeyValueAt(0.5, 1.0);
    m_beat.setEndValue(0.0);
    m_beat.setEasingCurve(QEasingCurve::Linear);
    m_beat.setLoopCount(-1);
    connect(&m_beat, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

qreal PulsingDot::phase() const {
    if (m_beat.state() != QAbstractAnimation::Running) {
        return 0.0;
    }
    // Ease in and out on each half of the beat.
    const QEasingCurve curve(QEasingCurve::InOutSine);
    return curve.valueForProgress(m_beat.currentValue().toReal());
}

QSize PulsingDot::sizeHint() const {
    return {kBox, kBox};
}

void PulsingDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_beat.start();
}

void PulsingDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_beat.stop();
}

void PulsingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal beat = phase();
    const qreal scale = 0.8 + (1.3 - 0.8) * beat;
    painter.setOpacity(1.0 - 0.6 * beat);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Theme::danger));
    const qreal diameter = kDiameter * scale;
    painter.drawEllipse(QRectF(rect()).center(), diameter / 2, diameter / 2);
}

} // namespace quarry
