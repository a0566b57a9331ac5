#include "app/views/chrome/plain_text_button.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/views/symbols.h"

namespace quarry {

namespace {
constexpr qreal kSymbolGap = 4;
}

PlainTextButton::PlainTextButton(const QString& text, const QFont& font, const QColor& colour,
                                 QWidget* parent)
    : QAbstractButton(parent), m_colour(colour) {
    setText(text);
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainTextButton::setSymbol(std::optional<std::string> symbol, qreal size) {
    m_symbol = std::move(symbol);
    m_symbolSize = size;
    updateGeometry();
    update();
}

void PlainTextButton::setCapsule(const QColor& fill, QMarginsF padding) {
    m_fill = fill;
    m_padding = padding;
    updateGeometry();
    update();
}

void PlainTextButton::setColour(const QColor& colour) {
    m_colour = colour;
    update();
}

QSize PlainTextButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(text());
    qreal height = metrics.height();
    if (m_symbol) {
        const QSizeF box = symbolBox(m_symbolSize);
        width += box.width() + kSymbolGap;
        height = std::max(height, box.height());
    }
    return {int(std::ceil(width + m_padding.left() + m_padding.right())),
            int(std::ceil(height + m_padding.top() + m_padding.bottom()))};
}

QSize PlainTextButton::minimumSizeHint() const {
    return sizeHint();
}

void PlainTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_fill);
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QColor colour = m_colour;
    if (isDown()) {
        colour = colour.lighter(125);
    }
    const QRectF content = QRectF(rect()).marginsRemoved(m_padding);
    qreal x = content.left();
    if (m_symbol) {
        const QSizeF box = symbolBox(m_symbolSize);
        drawSymbol(painter, QRectF(QPointF(x, content.center().y() - box.height() / 2), box),
                   *m_symbol, m_symbolSize, colour);
        x += box.width() + kSymbolGap;
    }
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(QRectF(x, content.top(), content.right() - x + 1, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace quarry
