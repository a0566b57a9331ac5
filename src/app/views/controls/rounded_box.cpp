#include "app/views/controls/rounded_box.h"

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

void RoundedBox::setBorder(const QColor& border) {
    m_border = border;
    update();
}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    const qreal radius = m_capsule ? frame.height() / 2 : m_radius;
    if (m_border) {
        // The 1 px stroke runs half a pixel in, so the border lies inside the edge.
        painter.setPen(QPen(*m_border, 1));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        return;
    }
    if (m_fill.alpha() == 0) {
        return;
    }
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    painter.fillPath(path, m_fill);
}

} // namespace quarry
