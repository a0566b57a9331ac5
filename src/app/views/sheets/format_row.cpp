#include "app/views/sheets/format_row.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kPadding = 8;
constexpr qreal kSpacing = 10;
constexpr qreal kLineSpacing = 2;
constexpr qreal kMarkSize = 12;
constexpr qreal kRadius = 6;

QFont titleFont() {
    return uiFont(12, QFont::Medium);
}
QFont detailFont() {
    return uiFont(10.5);
}
} // namespace

FormatRow::FormatRow(const QString& title, const QString& detail, QWidget* parent)
    : QAbstractButton(parent), m_detail(detail) {
    setText(title);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, kRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FormatRow::setSelected(bool selected) {
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

QSize FormatRow::sizeHint() const {
    const QFontMetricsF title(titleFont());
    const QFontMetricsF detail(detailFont());
    const qreal width =
        symbolBox(kMarkSize).width() + kSpacing +
        std::max(title.horizontalAdvance(text()), detail.horizontalAdvance(m_detail));
    const qreal height = title.height() + kLineSpacing + detail.height();
    return {int(std::ceil(width + 2 * kPadding)), int(std::ceil(height + 2 * kPadding))};
}

QSize FormatRow::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void FormatRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    if (m_selected) {
        QPainterPath path;
        path.addRoundedRect(frame, kRadius, kRadius);
        painter.fillPath(path, toQColor(Theme::laneSelected));
    }
    const QRectF content = frame.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFontMetricsF title(titleFont());
    const QSizeF box = symbolBox(kMarkSize);
    // The mark sits on the title's line.
    const QRectF markFrame(content.left(), content.top() + (title.height() - box.height()) / 2,
                           box.width(), box.height());
    drawSymbol(painter, markFrame, m_selected ? "largecircle.fill.circle" : "circle", kMarkSize,
               toQColor(m_selected ? Theme::accent : Theme::textFaint));
    const qreal textLeft = content.left() + box.width() + kSpacing;
    const QRectF titleFrame(textLeft, content.top(), content.right() - textLeft, title.height());
    painter.setFont(titleFont());
    painter.setPen(toQColor(Theme::text));
    painter.drawText(titleFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    const QRectF detailFrame(textLeft, titleFrame.bottom() + kLineSpacing, titleFrame.width(),
                             QFontMetricsF(detailFont()).height());
    painter.setFont(detailFont());
    painter.setPen(toQColor(Theme::textDim));
    painter.drawText(detailFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_detail);
}

} // namespace quarry
