#include "app/views/controls/hover_fade.h"

#include <QWidget>

namespace quarry {

HoverFade::HoverFade(QWidget* owner) : QObject(owner), m_owner(owner) {
    m_animation.setDuration(120);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(0.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, m_owner, qOverload<>(&QWidget::update));
}

void HoverFade::setHovering(bool hovering) {
    if (hovering == m_hovering) {
        return;
    }
    m_hovering = hovering;
    const qreal from = progress();
    m_animation.stop();
    m_animation.setStartValue(from);
    m_animation.setEndValue(hovering ? 1.0 : 0.0);
    m_animation.start();
}

qreal HoverFade::progress() const {
    if (m_animation.state() != QAbstractAnimation::Running) {
        return m_hovering ? 1.0 : 0.0;
    }
    return m_animation.currentValue().toReal();
}

qreal HoverFade::blend(qreal rest, qreal hover) const {
    const qreal t = progress();
    return rest + (hover - rest) * t;
}

} // namespace quarry
