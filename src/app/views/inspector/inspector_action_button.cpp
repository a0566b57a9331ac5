#include "app/views/inspector/inspector_action_button.h"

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
constexpr qreal kSymbolSlot = 14;
constexpr qreal kGap = 6;
constexpr int kHorizontalInset = 8;
constexpr int kVerticalInset = 6;
constexpr qreal kRadius = 5;
constexpr int kMinimumWidth = 10;

QFont titleFont() {
    return uiFont(11, QFont::Medium);
}

} // namespace

InspectorActionButton::InspectorActionButton(const QString& title, std::string symbol,
                                             bool highlighted, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_highlighted(highlighted) {
    setText(title);
    setFocusPolicy(Qt::NoFocus); // its pane makes it a stop of the Tab chain
    FocusRing::attach(this, kRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor InspectorActionButton::contentColour() const {
    if (!isEnabled()) {
        return toQColor(Theme::textFaint);
    }
    return toQColor(m_highlighted ? Theme::accent : Theme::text);
}

QSize InspectorActionButton::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    const qreal content = kSymbolSlot + kGap + metrics.horizontalAdvance(text());
    const qreal height = std::max(metrics.height(), kSymbolSlot);
    return {int(std::ceil(content)) + 2 * kHorizontalInset,
            int(std::ceil(height)) + 2 * kVerticalInset};
}

QSize InspectorActionButton::minimumSizeHint() const {
    return {kMinimumWidth, sizeHint().height()};
}

void InspectorActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_highlighted ? toQColor(Theme::accent, 0.12) : whiteAt(0.05));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    const QColor content = contentColour();
    const qreal centreY = height() / 2.0;
    const QRectF slot(kHorizontalInset, centreY - kSymbolSlot / 2, kSymbolSlot, kSymbolSlot);
    drawSymbol(painter, slot, m_symbol, kSymbolSize, content);

    // The titles are the program's own words and the grid gives each its width: a title is
    // drawn whole, never shortened.
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const qreal x = slot.right() + kGap;
    painter.setFont(font);
    painter.setPen(content);
    painter.drawText(QRectF(x, centreY - metrics.height() / 2, width() - x, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace quarry
