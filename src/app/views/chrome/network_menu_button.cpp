#include "app/views/chrome/network_menu_button.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kSymbolSize = 11;
constexpr qreal kChevronSize = 8;
constexpr qreal kSpacing = 5;
constexpr QMargins kPadding(8, 5, 8, 5);
constexpr qreal kRadius = 5;

QFont titleFont() {
    return uiFont(11.5, QFont::Medium);
}
} // namespace

NetworkMenuButton::NetworkMenuButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus); // its pane makes it a stop of the Tab chain
    FocusRing::attach(this, kRadius);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NetworkMenuButton::setLabel(std::string symbol, const QString& title) {
    m_symbol = std::move(symbol);
    setText(title);
    updateGeometry();
    update();
}

QSize NetworkMenuButton::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    const QSizeF symbol = symbolBox(kSymbolSize);
    const QSizeF chevron = symbolBox(kChevronSize);
    const qreal width =
        symbol.width() + kSpacing + metrics.horizontalAdvance(text()) + kSpacing + chevron.width();
    const qreal height = std::max({metrics.height(), symbol.height(), chevron.height()});
    return {int(std::ceil(width)) + kPadding.left() + kPadding.right(),
            int(std::ceil(height)) + kPadding.top() + kPadding.bottom()};
}

QSize NetworkMenuButton::minimumSizeHint() const {
    return sizeHint();
}

void NetworkMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(isDown() ? 0.10 : 0.06));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    const qreal centreY = height() / 2.0;
    qreal x = kPadding.left();
    const QSizeF symbol = symbolBox(kSymbolSize);
    drawSymbol(painter, QRectF(QPointF(x, centreY - symbol.height() / 2), symbol), m_symbol,
               kSymbolSize, toQColor(Theme::accent));
    x += symbol.width() + kSpacing;

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const qreal titleWidth = metrics.horizontalAdvance(text());
    painter.setFont(font);
    painter.setPen(toQColor(Theme::text));
    painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    x += titleWidth + kSpacing;

    const QSizeF chevron = symbolBox(kChevronSize);
    drawSymbol(painter, QRectF(QPointF(x, centreY - chevron.height() / 2), chevron), "chevron.down",
               kChevronSize, toQColor(Theme::textDim));
}

} // namespace quarry
