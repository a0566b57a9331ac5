#include "app/views/inspector/plain_symbol_button.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/model/theme.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

constexpr qreal kSize = 10.5;
constexpr qreal kGap = 3;

QFont titleFont() {
    return uiFont(kSize, QFont::Medium);
}

} // namespace

PlainSymbolButton::PlainSymbolButton(const QString& title, std::string symbol, const QColor& colour,
                                     QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_colour(colour) {
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QColor PlainSymbolButton::contentColour() const {
    return isEnabled() ? m_colour : toQColor(Theme::textFaint);
}

QSize PlainSymbolButton::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    const QSizeF box = symbolBox(kSize);
    return {int(std::ceil(box.width() + kGap + metrics.horizontalAdvance(text()))),
            int(std::ceil(std::max(box.height(), metrics.height())))};
}

void PlainSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor content = contentColour();
    const QSizeF box = symbolBox(kSize);
    const qreal centreY = height() / 2.0;
    drawSymbol(painter, QRectF(QPointF(0, centreY - box.height() / 2), box), m_symbol, kSize,
               content);
    const QFontMetricsF metrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(content);
    painter.drawText(QRectF(box.width() + kGap, centreY - metrics.height() / 2,
                            width() - box.width() - kGap, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace quarry
