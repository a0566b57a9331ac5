#include "app/views/window/drop_highlight.h"

#include "app/views/theme_color.h"

#include <QPainter>
#include <QPainterPath>

namespace quarry {

DropHighlight::DropHighlight(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DropHighlight::paintEvent(QPaintEvent*) {
    constexpr qreal inset = 12;
    constexpr qreal lineWidth = 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(toQColor(Theme::accent), lineWidth);
    // Dash lengths count in line widths: 6 on, 4 off.
    pen.setDashPattern({6 / lineWidth, 4 / lineWidth});
    painter.setPen(pen);
    // Stroked inside the frame: the line's centre runs half a width in.
    const QRectF frame = QRectF(rect()).adjusted(inset + lineWidth / 2, inset + lineWidth / 2,
                                                 -inset - lineWidth / 2, -inset - lineWidth / 2);
    painter.drawRoundedRect(frame, 10 - lineWidth / 2, 10 - lineWidth / 2);
}

} // namespace quarry
