#include "app/views/chrome/sidebar_button.h"

#include <QPainter>

#include "app/views/controls/focus_ring.h"

namespace quarry {

namespace {
constexpr qreal kRadius = 5;
} // namespace

SidebarButton::SidebarButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFocusPolicy(Qt::NoFocus); // its pane makes it a stop of the Tab chain
    FocusRing::attach(this, kRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarButton::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QSize SidebarButton::minimumSizeHint() const {
    return {40, sizeHint().height()};
}

QFont SidebarButton::labelFont(FontDesign design) const {
    return uiFont(11.5, m_selected ? QFont::DemiBold : QFont::Normal, design);
}

void SidebarButton::paintSelectedBackground(QPainter& painter, const QColor& tint) const {
    if (!m_selected) {
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace quarry
