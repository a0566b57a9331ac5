#include "app/views/controls/plain_button.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

qreal symbolGap(PlainButton::Style style) {
    return style == PlainButton::Style::headerLink ? 3 : 4;
}

} // namespace

PlainButton::PlainButton(Style style, const QString& text, const QFont& font, const QColor& colour,
                         QWidget* parent)
    : QAbstractButton(parent), m_style(style), m_colour(colour) {
    setText(text);
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (style != Style::plain) {
        setCursor(Qt::PointingHandCursor);
    }
}

void PlainButton::setSymbol(std::string name, std::optional<qreal> size) {
    m_symbol = std::move(name);
    m_symbolSize = size;
    updateGeometry();
    update();
}

void PlainButton::setCapsule(const QColor& fill, QMarginsF padding) {
    m_fill = fill;
    m_padding = padding;
    updateGeometry();
    update();
}

void PlainButton::setColour(const QColor& colour) {
    m_colour = colour;
    update();
}

QColor PlainButton::contentColour() const {
    switch (m_style) {
    case Style::plain:
        return isDown() ? m_colour.lighter(125) : m_colour;
    case Style::link:
        if (isEnabled()) {
            return m_colour;
        }
        return {m_colour.red(), m_colour.green(), m_colour.blue(), m_colour.alpha() / 2};
    case Style::headerLink:
        return isEnabled() ? m_colour : toQColor(Theme::textFaint);
    }
    return m_colour;
}

qreal PlainButton::symbolSize() const {
    return m_symbolSize.value_or(font().pixelSize());
}

QSize PlainButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(text());
    qreal height = metrics.height();
    if (!m_symbol.empty()) {
        const QSizeF box = symbolBox(symbolSize());
        width += box.width() + symbolGap(m_style);
        height = std::max(height, box.height());
    }
    return {int(std::ceil(width + m_padding.left() + m_padding.right())),
            int(std::ceil(height + m_padding.top() + m_padding.bottom()))};
}

QSize PlainButton::minimumSizeHint() const {
    return sizeHint();
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_fill);
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    const QColor colour = contentColour();
    const QRectF content = QRectF(rect()).marginsRemoved(m_padding);
    qreal x = content.left();
    if (!m_symbol.empty()) {
        const QSizeF box = symbolBox(symbolSize());
        drawSymbol(painter, QRectF(QPointF(x, content.center().y() - box.height() / 2), box),
                   m_symbol, symbolSize(), colour);
        x += box.width() + symbolGap(m_style);
    }
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(QRectF(x, content.top(), content.right() - x, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace quarry
