#include "app/views/controls/symbol_view.h"

#include <QPainter>

#include <cmath>

#include "app/views/symbols.h"

namespace quarry {

SymbolView::SymbolView(std::string name, qreal size, const QColor& color, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_size(size), m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void SymbolView::setSymbol(std::string name, const QColor& color) {
    m_name = std::move(name);
    m_color = color;
    update();
}

void SymbolView::setFrameWidth(int width) {
    m_frameWidth = width;
    setFixedSize(sizeHint());
}

QSize SymbolView::sizeHint() const {
    const QSizeF box = symbolBox(m_size);
    const int side = int(std::ceil(box.height()));
    return {std::max(side, m_frameWidth), side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSymbol(painter, QRectF(rect()), m_name, m_size, m_color);
}

} // namespace quarry
