#include "app/views/chrome/sidebar_row.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kSymbolSize = 11;
constexpr qreal kSymbolColumn = 14;
constexpr qreal kSpacing = 8;
constexpr qreal kLineSpacing = 1;
constexpr QMarginsF kPadding(8, 5, 8, 5);

QFont subtitleFont() {
    return uiFont(10, QFont::Normal, FontDesign::monospaced);
}
} // namespace

SidebarRow::SidebarRow(std::string symbol, const QString& title, std::optional<QString> subtitle,
                       bool mono, QWidget* parent)
    : SidebarButton(title, parent), m_symbol(std::move(symbol)), m_subtitle(std::move(subtitle)),
      m_mono(mono) {}

QFont SidebarRow::titleFont() const {
    return labelFont(m_mono ? FontDesign::monospaced : FontDesign::text);
}

QSize SidebarRow::sizeHint() const {
    qreal height = QFontMetricsF(titleFont()).height();
    if (m_subtitle) {
        height += kLineSpacing + QFontMetricsF(subtitleFont()).height();
    }
    return {120, int(std::ceil(height + kPadding.top() + kPadding.bottom()))};
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    paintSelectedBackground(painter, toQColor(Theme::laneSelected));
    const QRectF content = QRectF(rect()).marginsRemoved(kPadding);
    const QSizeF box = symbolBox(kSymbolSize);
    const QRectF symbolFrame(content.left() + (kSymbolColumn - box.width()) / 2,
                             rect().center().y() - box.height() / 2 + 0.5, box.width(),
                             box.height());
    drawSymbol(painter, symbolFrame, m_symbol, kSymbolSize,
               toQColor(isSelected() ? Theme::accent : Theme::textDim));

    const qreal textLeft = content.left() + kSymbolColumn + kSpacing;
    const qreal textWidth = content.right() - textLeft;
    const QFont title = titleFont();
    const QFontMetricsF titleMetrics(title);
    qreal textHeight = titleMetrics.height();
    if (m_subtitle) {
        textHeight += kLineSpacing + QFontMetricsF(subtitleFont()).height();
    }
    qreal y = rect().center().y() - textHeight / 2 + 0.5;
    painter.setFont(title);
    painter.setPen(toQColor(isSelected() ? Theme::text : Theme::textDim));
    painter.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    if (m_subtitle) {
        y += titleMetrics.height() + kLineSpacing;
        const QFontMetricsF metrics(subtitleFont());
        painter.setFont(subtitleFont());
        painter.setPen(toQColor(Theme::textFaint));
        painter.drawText(QRectF(textLeft, y, textWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(*m_subtitle, Qt::ElideRight, textWidth));
    }
}

} // namespace quarry
