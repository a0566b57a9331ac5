#include "app/views/chrome/diff_chip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kSpacing = 6;
constexpr QMarginsF kPadding(6, 2, 6, 2);
constexpr qreal kRadius = 4;

QFont chipFont() {
    return uiFont(10.5, QFont::DemiBold, FontDesign::monospaced);
}
} // namespace

DiffChip::DiffChip(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DiffChip::setCounts(int added, int modified, int missing) {
    m_added = added;
    m_modified = modified;
    m_missing = missing;
    updateGeometry();
    update();
}

QStringList DiffChip::parts() const {
    return {QStringLiteral("+") + QString::number(m_added),
            QStringLiteral("~") + QString::number(m_modified),
            QStringLiteral("\u2212") + QString::number(m_missing)};
}

QSize DiffChip::sizeHint() const {
    const QFontMetricsF metrics(chipFont());
    qreal width = 0;
    for (const QString& part : parts()) {
        width += metrics.horizontalAdvance(part);
    }
    width += 2 * kSpacing;
    return {int(std::ceil(width + kPadding.left() + kPadding.right())),
            int(std::ceil(metrics.height() + kPadding.top() + kPadding.bottom()))};
}

QSize DiffChip::minimumSizeHint() const {
    return sizeHint();
}

void DiffChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(isDown() ? 0.10 : 0.06));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    const QFont font = chipFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const std::array colours{toQColor(Theme::alive), toQColor(Theme::changed),
                             toQColor(Theme::danger)};
    qreal x = kPadding.left();
    const QStringList texts = parts();
    for (int i = 0; i < texts.size(); ++i) {
        const qreal width = metrics.horizontalAdvance(texts[i]);
        painter.setPen(colours[std::size_t(i)]);
        painter.drawText(QRectF(x, 0, width + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         texts[i]);
        x += width + kSpacing;
    }
}

} // namespace quarry
