#include "app/views/inspector/inspector_drawings.h"

#include <QPainter>

#include "app/model/theme.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kTileRadius = 10;
constexpr qreal kTileSymbolSize = 22;
constexpr int kDotSide = 6;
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
    painter.drawRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
    drawSymbol(painter, QRectF(rect()), m_symbol, kTileSymbolSize,
               toQColor(Theme::accent, m_faded ? 0.75 : 1.0));
}

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(kDotSide, kDotSide);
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

RoundedPanel::RoundedPanel(const QColor& fill, const QColor& border, qreal radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius) {}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the edge: the 1 px stroke runs half a pixel in.
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(m_fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5,
                            m_radius - 0.5);
}

} // namespace quarry

namespace quarry {

SymbolView::SymbolView(std::string symbol, qreal size, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_size(size), m_colour(colour) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolView::sizeHint() const {
    return symbolBox(m_size).toSize();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSymbol(painter, QRectF(rect()), m_symbol, m_size, m_colour);
}

} // namespace quarry
