#include "app/views/controls/chip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

constexpr qreal kHorizontalPadding = 5;
constexpr qreal kVerticalPadding = 1.5;
constexpr qreal kRadius = 3.5;
constexpr qreal kTintedOpacity = 0.14;

QFont chipFont() {
    return uiFont(10, QFont::Medium, FontDesign::monospaced);
}

} // namespace

Chip::Chip(const QString& text, const QColor& tint, bool filled, QWidget* parent)
    : QWidget(parent), m_text(text), m_tint(tint.isValid() ? tint : toQColor(Theme::textDim)),
      m_filled(filled) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::setText(const QString& text) {
    m_text = text;
    updateGeometry();
    update();
}

void Chip::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

void Chip::setFilled(bool filled) {
    m_filled = filled;
    update();
}

QSize Chip::sizeHint() const {
    return naturalSize(m_text);
}

QSize Chip::minimumSizeHint() const {
    return sizeHint();
}

QSize Chip::naturalSize(const QString& text) {
    const QFontMetricsF metrics(chipFont());
    return {int(std::ceil(metrics.horizontalAdvance(text) + 2 * kHorizontalPadding)),
            int(std::ceil(metrics.height() + 2 * kVerticalPadding))};
}

int Chip::shortestWidth(const QString& text) {
    return std::min(naturalSize(text).width(), naturalSize(text.left(1) + QChar(0x2026)).width());
}

void Chip::paint(QPainter& painter, const QRectF& bounds, const QString& text, const QColor& tint,
                 qreal fillOpacity, const QColor& textColour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(tint, fillOpacity));
    painter.drawRoundedRect(bounds, kRadius, kRadius);
    const QFont font = chipFont();
    const QRectF textBounds = bounds.adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, textBounds.width());
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(textBounds, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_text, m_tint, m_filled ? 1.0 : kTintedOpacity,
          m_filled ? toQColor(Theme::background) : m_tint);
}

} // namespace quarry
