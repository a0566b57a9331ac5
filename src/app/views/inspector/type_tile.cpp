#include "app/views/inspector/type_tile.h"

#include <QPainter>

#include "app/model/window/theme.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kRadius = 10;
constexpr qreal kSymbolSize = 22;
} // namespace

TypeTile::TypeTile(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSide, kSide);
}

void TypeTile::setSymbol(std::string symbol, bool faded) {
    if (symbol == m_symbol && faded == m_faded) {
        return;
    }
    m_symbol = std::move(symbol);
    m_faded = faded;
    update();
}

void TypeTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Theme::accent, 0.14));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    drawSymbol(painter, QRectF(rect()), m_symbol, kSymbolSize,
               toQColor(Theme::accent, m_faded ? 0.75 : 1.0));
}

} // namespace quarry
