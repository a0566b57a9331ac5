#include "app/views/controls/icon_button.h"

#include <QPainter>

#include "app/model/window/theme.h"
#include "app/views/controls/hover_fade.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr QSize kSize(26, 24);
constexpr qreal kSymbolSize = 12;
} // namespace

IconButton::IconButton(std::string symbol, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_tint(toQColor(Theme::accent)),
      m_hover(new HoverFade(this)) {
    setFixedSize(kSize);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void IconButton::setSymbol(std::string symbol) {
    m_symbol = std::move(symbol);
    update();
}

void IconButton::setHelpText(const QString& text) {
    setToolTip(text);
}

void IconButton::setActive(bool active) {
    m_active = active;
    update();
}

void IconButton::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

QSize IconButton::sizeHint() const {
    return kSize;
}

void IconButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hover->setHovering(true);
}

void IconButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hover->setHovering(false);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool disabled = !isEnabled();

    QColor fill;
    if (m_active) {
        fill = m_tint;
    } else if (disabled) {
        fill = whiteAt(0.02);
    } else {
        fill = whiteAt(m_hover->blend(0.06, 0.10));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);

    QColor symbolColour = toQColor(Theme::text);
    if (disabled) {
        symbolColour = toQColor(Theme::textFaint);
    } else if (m_active) {
        symbolColour = toQColor(Theme::background);
    }
    drawSymbol(painter, QRectF(rect()), m_symbol, kSymbolSize, symbolColour);
}

} // namespace quarry
