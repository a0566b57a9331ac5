#include "app/views/sheets/link_button.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/views/symbols.h"

namespace quarry {

namespace {
constexpr qreal kSpacing = 4;

qreal symbolSizeFor(const QFont& font) {
    return font.pixelSize();
}
} // namespace

LinkButton::LinkButton(std::string symbol, const QString& text, const QFont& font,
                       const QColor& color, QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLook(std::move(symbol), text, font, color);
}

void LinkButton::setLook(std::string symbol, const QString& text, const QFont& font,
                         const QColor& color) {
    m_symbol = std::move(symbol);
    m_font = font;
    m_color = color;
    setText(text);
    updateGeometry();
    update();
}

QSize LinkButton::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    const QSizeF box = symbolBox(symbolSizeFor(m_font));
    const qreal width = box.width() + kSpacing + metrics.horizontalAdvance(text());
    return {int(std::ceil(width)), int(std::ceil(std::max(box.height(), metrics.height())))};
}

QSize LinkButton::minimumSizeHint() const {
    return sizeHint();
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color =
        isEnabled() ? m_color
                    : QColor(m_color.red(), m_color.green(), m_color.blue(), m_color.alpha() / 2);
    const QSizeF box = symbolBox(symbolSizeFor(m_font));
    const QRectF symbolFrame(0, (height() - box.height()) / 2, box.width(), box.height());
    drawSymbol(painter, symbolFrame, m_symbol, symbolSizeFor(m_font), color);
    painter.setFont(m_font);
    painter.setPen(color);
    const QRectF textFrame(box.width() + kSpacing, 0, width() - box.width() - kSpacing, height());
    painter.drawText(textFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace quarry
