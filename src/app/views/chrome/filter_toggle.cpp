#include "app/views/chrome/filter_toggle.h"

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
constexpr qreal kSymbolSize = 10.5;
constexpr qreal kCheckSize = 9;
constexpr qreal kSymbolColumn = 14;
constexpr qreal kSpacing = 7;
constexpr QMarginsF kPadding(8, 4, 8, 4);
constexpr qreal kRadius = 5;

QFont titleFont() {
    return uiFont(11.5);
}
} // namespace

FilterToggle::FilterToggle(const QString& title, std::string symbol, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)) {
    setText(title);
    setFocusPolicy(Qt::NoFocus); // its pane makes it a stop of the Tab chain
    FocusRing::attach(this, kRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggledTo(!m_on); });
}

void FilterToggle::setOn(bool on) {
    m_on = on;
    update();
}

QSize FilterToggle::sizeHint() const {
    const qreal height =
        std::max(QFontMetricsF(titleFont()).height(), symbolBox(kSymbolSize).height());
    return {120, int(std::ceil(height + kPadding.top() + kPadding.bottom()))};
}

QSize FilterToggle::minimumSizeHint() const {
    return {40, sizeHint().height()};
}

void FilterToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(Theme::accent, 0.1));
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
    const QRectF content = QRectF(rect()).marginsRemoved(kPadding);
    const qreal centreY = rect().center().y() + 0.5;
    const QSizeF box = symbolBox(kSymbolSize);
    drawSymbol(painter,
               QRectF(content.left() + (kSymbolColumn - box.width()) / 2,
                      centreY - box.height() / 2, box.width(), box.height()),
               m_symbol, kSymbolSize, toQColor(m_on ? Theme::accent : Theme::textFaint));

    const QSizeF check = symbolBox(kCheckSize);
    const qreal checkLeft = content.right() - check.width();
    if (m_on) {
        drawSymbol(painter,
                   QRectF(checkLeft, centreY - check.height() / 2, check.width(), check.height()),
                   "checkmark", kCheckSize, toQColor(Theme::accent));
    }
    const qreal textLeft = content.left() + kSymbolColumn + kSpacing;
    const QFontMetricsF metrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(toQColor(m_on ? Theme::text : Theme::textDim));
    const qreal room = checkLeft - kSpacing - textLeft;
    painter.drawText(QRectF(textLeft, content.top(), room, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, room));
}

} // namespace quarry
