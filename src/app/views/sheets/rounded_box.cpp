#include "app/views/sheets/rounded_box.h"

#include <QPainter>
#include <QPainterPath>

namespace quarry {

RoundedBox::RoundedBox(const QColor& fill, qreal radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_radius(radius) {}

void RoundedBox::setFill(const QColor& fill) {
    m_fill = fill;
    update();
}

void RoundedBox::setCapsule(bool capsule) {
    m_capsule = capsule;
    update();
}

void RoundedBox::paintEvent(QPaintEvent*) {
    if (m_fill.alpha() == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    const qreal radius = m_capsule ? frame.height() / 2 : m_radius;
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    painter.fillPath(path, m_fill);
}

} // namespace quarry
