#include "app/views/sheets/app_emblem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/views/controls/radar_view.h"
#include "app/views/theme_color.h"

namespace quarry {

AppEmblem::AppEmblem(int side, qreal radius, int radarSide, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_radar(new RadarView(radarSide, this)) {
    setFixedSize(side, side);
    const int offset = (side - radarSide) / 2;
    m_radar->setGeometry(offset, offset, radarSide, radarSide);
}

void AppEmblem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    gradient.setColorAt(0, QColor(34, 39, 49));
    gradient.setColorAt(1, QColor(14, 16, 20));
    QPainterPath path;
    path.addRoundedRect(frame, m_radius, m_radius);
    painter.fillPath(path, gradient);
    // A 1-point border inside the outline.
    const QRectF inner = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(whiteAt(0.08), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, m_radius - 0.5, m_radius - 0.5);
}

} // namespace quarry
