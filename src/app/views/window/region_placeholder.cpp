#include "app/views/window/region_placeholder.h"

#include "app/views/fonts.h"
#include "app/views/theme_color.h"

#include <QPainter>

namespace quarry {

RegionPlaceholder::RegionPlaceholder(const QString& name, const QSize& hint, QWidget* parent)
    : QWidget(parent), m_name(name), m_hint(hint) {
    setObjectName(name);
}

void RegionPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Theme::panel));
    painter.setFont(uiFont(11));
    painter.setPen(toQColor(Theme::textFaint));
    painter.drawText(rect(), Qt::AlignCenter, m_name);
}

} // namespace quarry
