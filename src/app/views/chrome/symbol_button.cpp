#include "app/views/chrome/symbol_button.h"

#include <QPainter>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

SymbolButton::SymbolButton(std::string symbol, qreal size, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_size(size), m_colour(colour) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setSymbol(std::string symbol) {
    m_symbol = std::move(symbol);
    update();
}

QSize SymbolButton::sizeHint() const {
    const QSizeF box = symbolBox(m_size);
    return {int(std::ceil(box.width())), int(std::ceil(box.height()))};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = isEnabled() ? m_colour : toQColor(Theme::textFaint, 0.6);
    drawSymbol(painter, QRectF(rect()), m_symbol, m_size, isDown() ? colour.lighter(130) : colour);
}

} // namespace quarry
