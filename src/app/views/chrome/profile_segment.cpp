#include "app/views/chrome/profile_segment.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/chrome/chrome_text.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr QMargins kPadding(8, 4, 8, 4);
constexpr qreal kRadius = 4;
} // namespace

ProfileSegment::ProfileSegment(ScanProfile profile, QWidget* parent)
    : QAbstractButton(parent), m_profile(profile) {
    setFocusPolicy(Qt::NoFocus); // its pane makes it a stop of the Tab chain
    FocusRing::attach(this, kRadius);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(qtext(label(profile)));
    setToolTip(qtext(description(profile)));
}

void ProfileSegment::setSelected(bool selected) {
    m_selected = selected;
    updateGeometry();
    update();
}

QFont ProfileSegment::titleFont() const {
    return uiFont(10.5, m_selected ? QFont::DemiBold : QFont::Medium);
}

QSize ProfileSegment::sizeHint() const {
    // The width of the bolder face, so that choosing a profile never moves its neighbours.
    const QFontMetricsF metrics(uiFont(10.5, QFont::DemiBold));
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + kPadding.left() + kPadding.right(),
            int(std::ceil(metrics.height())) + kPadding.top() + kPadding.bottom()};
}

void ProfileSegment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(Theme::accent));
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
    painter.setFont(titleFont());
    painter.setPen(toQColor(m_selected ? Theme::background : Theme::textDim));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

} // namespace quarry
