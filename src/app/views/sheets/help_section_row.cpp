#include "app/views/sheets/help_section_row.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kHorizontalPadding = 10;
constexpr qreal kVerticalPadding = 7;
constexpr qreal kSymbolFrame = 16;
constexpr qreal kSymbolSize = 12;
constexpr qreal kSpacing = 9;
constexpr qreal kRadius = 6;
} // namespace

HelpSectionRow::HelpSectionRow(HelpSection section, QWidget* parent)
    : QAbstractButton(parent), m_section(section) {
    setText(QString::fromStdString(title(section)));
    setFocusPolicy(Qt::NoFocus);
    // Not Fixed: a fixed policy caps the height at the one-line hint, cutting a wrapped title.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

std::string_view HelpSectionRow::symbolFor(HelpSection section) {
    switch (section) {
    case HelpSection::quickStart:
        return "play.circle";
    case HelpSection::profiles:
        return "dot.radiowaves.left.and.right";
    case HelpSection::device:
        return "person.text.rectangle";
    case HelpSection::memory:
        return "clock.arrow.2.circlepath";
    case HelpSection::tools:
        return "terminal";
    case HelpSection::limits:
        return "lock.shield";
    }
    return {};
}

void HelpSectionRow::setSelected(bool selected) {
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

QFont HelpSectionRow::titleFont() const {
    return uiFont(12, m_selected ? QFont::DemiBold : QFont::Normal);
}

qreal HelpSectionRow::textWidth(qreal rowWidth) const {
    return rowWidth - 2 * kHorizontalPadding - kSymbolFrame - kSpacing;
}

int HelpSectionRow::heightForWidth(int width) const {
    const QFontMetricsF metrics(uiFont(12, QFont::DemiBold));
    const QRectF text =
        metrics.boundingRect(QRectF(0, 0, textWidth(width), 1000), Qt::TextWordWrap, this->text());
    const qreal content = std::max(text.height(), symbolBox(kSymbolSize).height());
    return int(std::ceil(content + 2 * kVerticalPadding));
}

QSize HelpSectionRow::sizeHint() const {
    const QFontMetricsF metrics(uiFont(12, QFont::DemiBold));
    const qreal content = std::max(metrics.height(), symbolBox(kSymbolSize).height());
    const qreal width = kSymbolFrame + kSpacing + metrics.horizontalAdvance(text());
    return {int(std::ceil(width + 2 * kHorizontalPadding)),
            int(std::ceil(content + 2 * kVerticalPadding))};
}

void HelpSectionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    if (m_selected) {
        QPainterPath path;
        path.addRoundedRect(frame, kRadius, kRadius);
        painter.fillPath(path, toQColor(Theme::laneSelected));
    }
    const QRectF content = frame.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding,
                                          -kVerticalPadding);
    const QSizeF box = symbolBox(kSymbolSize);
    // On the first line of the title.
    const qreal firstLine = QFontMetricsF(titleFont()).height();
    const bool wrapped = content.height() > std::max(firstLine, box.height()) + 1;
    const qreal lineCentre = wrapped ? content.top() + firstLine / 2 : content.center().y();
    const QRectF symbolFrame(content.left() + (kSymbolFrame - box.width()) / 2,
                             lineCentre - box.height() / 2, box.width(), box.height());
    drawSymbol(painter, symbolFrame, symbolFor(m_section), kSymbolSize,
               toQColor(m_selected ? Theme::accent : Theme::textDim));
    painter.setFont(titleFont());
    painter.setPen(toQColor(m_selected ? Theme::text : Theme::textDim));
    const QRectF textFrame = content.adjusted(kSymbolFrame + kSpacing, 0, 0, 0);
    painter.drawText(textFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
}

} // namespace quarry
