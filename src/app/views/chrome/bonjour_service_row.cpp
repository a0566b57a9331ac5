#include "app/views/chrome/bonjour_service_row.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/model/theme.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kDot = 6;
constexpr qreal kSpacing = 7;
constexpr QMarginsF kPadding(8, 4, 8, 4);
constexpr qreal kRadius = 5;

QFont countFont() {
    return uiFont(10.5, QFont::Normal, FontDesign::monospaced);
}
} // namespace

BonjourServiceRow::BonjourServiceRow(const QString& name, int count, QWidget* parent)
    : QAbstractButton(parent), m_count(count) {
    setText(name);
    setFocusPolicy(Qt::NoFocus); // its pane makes it a stop of the Tab chain
    FocusRing::attach(this, kRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BonjourServiceRow::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QFont BonjourServiceRow::nameFont() const {
    return uiFont(11.5, m_selected ? QFont::DemiBold : QFont::Normal);
}

QSize BonjourServiceRow::sizeHint() const {
    return {120, int(std::ceil(QFontMetricsF(nameFont()).height() + kPadding.top() +
                               kPadding.bottom()))};
}

QSize BonjourServiceRow::minimumSizeHint() const {
    return {40, sizeHint().height()};
}

void BonjourServiceRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(Theme::bonjour, 0.14));
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
    const QRectF content = QRectF(rect()).marginsRemoved(kPadding);
    const qreal centreY = rect().center().y() + 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Theme::bonjour, m_selected ? 1.0 : 0.5));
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
    const QFontMetricsF metrics(nameFont());
    painter.setFont(nameFont());
    painter.setPen(toQColor(m_selected ? Theme::text : Theme::textDim));
    painter.drawText(QRectF(textLeft, content.top(), room, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, room));
}

} // namespace quarry
