#include "app/views/chrome/imported_targets_chip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/chrome/symbol_button.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kSymbolSize = 11;
constexpr qreal kSpacing = 6;
constexpr QMargins kPadding(8, 4, 8, 4);
constexpr int kMaximumWidth = 260;
constexpr qreal kRadius = 5;

QFont nameFont() {
    return uiFont(11.5);
}
QFont countFont() {
    return uiFont(10.5, QFont::Normal, FontDesign::monospaced);
}
} // namespace

ImportedTargetsChip::ImportedTargetsChip(QWidget* parent)
    : QWidget(parent),
      m_clear(new SymbolButton("xmark.circle.fill", kSymbolSize, toQColor(Theme::textDim), this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_clear, &QAbstractButton::clicked, this, &ImportedTargetsChip::cleared);
}

void ImportedTargetsChip::setList(const QString& fileName, int targetCount) {
    m_fileName = fileName;
    m_count = targetCount;
    updateGeometry();
    update();
}

QString ImportedTargetsChip::countText() const {
    return QString::number(m_count);
}

qreal ImportedTargetsChip::naturalWidth() const {
    const QSizeF symbol = symbolBox(kSymbolSize);
    return kPadding.left() + symbol.width() + kSpacing +
           QFontMetricsF(nameFont()).horizontalAdvance(m_fileName) + kSpacing +
           QFontMetricsF(countFont()).horizontalAdvance(countText()) + kSpacing +
           m_clear->sizeHint().width() + kPadding.right();
}

QSize ImportedTargetsChip::sizeHint() const {
    const qreal height =
        std::max(QFontMetricsF(nameFont()).height(), symbolBox(kSymbolSize).height());
    return {std::min(kMaximumWidth, int(std::ceil(naturalWidth()))),
            int(std::ceil(height)) + kPadding.top() + kPadding.bottom()};
}

QSize ImportedTargetsChip::minimumSizeHint() const {
    return sizeHint();
}

void ImportedTargetsChip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize clear = m_clear->sizeHint();
    m_clear->setGeometry(width() - kPadding.right() - clear.width(),
                         (height() - clear.height()) / 2, clear.width(), clear.height());
}

void ImportedTargetsChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Theme::accent, 0.12));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    const qreal centreY = height() / 2.0;
    qreal x = kPadding.left();
    const QSizeF symbol = symbolBox(kSymbolSize);
    drawSymbol(painter, QRectF(QPointF(x, centreY - symbol.height() / 2), symbol), "doc.text",
               kSymbolSize, toQColor(Theme::accent));
    x += symbol.width() + kSpacing;

    const QFontMetricsF countMetrics(countFont());
    const qreal countWidth = countMetrics.horizontalAdvance(countText());
    const qreal countX = m_clear->geometry().left() - kSpacing - countWidth;
    const QFontMetricsF nameMetrics(nameFont());
    const QString name =
        nameMetrics.elidedText(m_fileName, Qt::ElideMiddle, std::max(0.0, countX - kSpacing - x));
    painter.setFont(nameFont());
    painter.setPen(toQColor(Theme::text));
    painter.drawText(QRectF(x, 0, countX - kSpacing - x + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);

    painter.setFont(countFont());
    painter.setPen(toQColor(Theme::textDim));
    painter.drawText(QRectF(countX, 0, countWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     countText());
}

} // namespace quarry
