#include "app/views/sheets/choice_chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kHorizontalPadding = 10;
constexpr qreal kVerticalPadding = 5;
constexpr qreal kRadius = 5;
} // namespace

ChoiceChip::ChoiceChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, kRadius);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChoiceChip::setSelected(bool selected) {
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    updateGeometry();
    update();
}

QFont ChoiceChip::chipFont() const {
    return uiFont(11, m_selected ? QFont::DemiBold : QFont::Medium);
}

QSize ChoiceChip::sizeHint() const {
    const QFontMetricsF metrics(chipFont());
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding)),
            int(std::ceil(metrics.height() + 2 * kVerticalPadding))};
}

QSize ChoiceChip::minimumSizeHint() const {
    return sizeHint();
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(path, m_selected ? toQColor(Theme::accent) : whiteAt(0.05));
    painter.setFont(chipFont());
    painter.setPen(m_selected ? toQColor(Theme::background) : toQColor(Theme::textDim));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace quarry
