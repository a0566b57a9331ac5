#include "app/views/chrome/bonjour_service_row.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kDot = 6;
constexpr qreal kSpacing = 7;
constexpr QMarginsF kPadding(8, 4, 8, 4);

QFont countFont() {
    return uiFont(10.5, QFont::Normal, FontDesign::monospaced);
}
} // namespace

BonjourServiceRow::BonjourServiceRow(const QString& name, int count, QWidget* parent)
    : SidebarButton(name, parent), m_count(count) {}

QSize BonjourServiceRow::sizeHint() const {
    return {120, int(std::ceil(QFontMetricsF(labelFont()).height() + kPadding.top() +
                               kPadding.bottom()))};
}

void BonjourServiceRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSelectedBackground(painter, toQColor(Theme::bonjour, 0.14));
    const QRectF content = QRectF(rect()).marginsRemoved(kPadding);
    const qreal centreY = rect().center().y() + 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Theme::bonjour, isSelected() ? 1.0 : 0.5));
    painter.drawEllipse(QPointF(content.left() + kDot / 2, centreY), kDot / 2, kDot / 2);

    const QString count = QString::number(m_count);
    const QFontMetricsF countMetrics(countFont());
    const qreal countWidth = countMetrics.horizontalAdvance(count);
    painter.setFont(countFont());
    painter.setPen(toQColor(Theme::textFaint));
    painter.drawText(
        QRectF(content.right() - countWidth, content.top(), countWidth + 1, content.height()),
        Qt::AlignRight | Qt::AlignVCenter, count);

    const qreal textLeft = content.left() + kDot + kSpacing;
    const qreal room = content.right() - countWidth - kSpacing - textLeft;
    const QFontMetricsF metrics(labelFont());
    painter.setFont(labelFont());
    painter.setPen(toQColor(isSelected() ? Theme::text : Theme::textDim));
    painter.drawText(QRectF(textLeft, content.top(), room, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, room));
}

} // namespace quarry
