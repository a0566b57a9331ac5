#include "app/views/inspector/status_dot.h"

#include <QPainter>

namespace quarry {

namespace {
constexpr int kSide = 6;
} // namespace

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSide, kSide);
}

void StatusDot::setColour(const QColor& colour) {
    m_colour = colour;
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace quarry
