#include "app/views/inspector/fading_badge.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/views/fonts.h"
#include "app/views/symbols.h"

namespace quarry {

namespace {
constexpr qreal kBadgeSize = 10;
constexpr qreal kBadgeGap = 3;
} // namespace

FadingBadge::FadingBadge(std::string symbol, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_colour(colour) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FadingBadge::setText(const QString& text) {
    m_text = text;
    updateGeometry();
    update();
}

void FadingBadge::setOpacity(qreal opacity) {
    m_opacity = opacity;
    update();
}

QSize FadingBadge::sizeHint() const {
    const QFontMetricsF metrics(uiFont(kBadgeSize));
    const QSizeF box = symbolBox(kBadgeSize);
    return {int(std::ceil(box.width() + kBadgeGap + metrics.horizontalAdvance(m_text))),
            int(std::ceil(std::max(box.height(), metrics.height())))};
}

void FadingBadge::paintEvent(QPaintEvent*) {
    if (m_opacity <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QSizeF box = symbolBox(kBadgeSize);
    const qreal centreY = height() / 2.0;
    drawSymbol(painter, QRectF(QPointF(0, centreY - box.height() / 2), box), m_symbol, kBadgeSize,
               m_colour);
    const QFont font = uiFont(kBadgeSize);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(m_colour);
    painter.drawText(QRectF(box.width() + kBadgeGap, centreY - metrics.height() / 2,
                            width() - box.width() - kBadgeGap, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

} // namespace quarry
