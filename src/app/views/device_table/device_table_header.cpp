#include "app/views/device_table/device_table_header.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "app/model/window/theme.h"
#include "app/views/device_table/device_column_layout.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

constexpr qreal kTitleSize = 10.5;
constexpr qreal kChevronSize = 7;
constexpr qreal kChevronGap = 3;

} // namespace

DeviceTableHeader::DeviceTableHeader(QWidget* parent)
    : QWidget(parent), m_columns(visibleColumns(0)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DeviceTableHeader::setColumns(std::vector<DeviceColumn> columns) {
    if (columns != m_columns) {
        m_columns = std::move(columns);
        update();
    }
}

void DeviceTableHeader::setSortChoice(SortChoice choice) {
    if (choice != m_sort) {
        m_sort = choice;
        update();
    }
}

void DeviceTableHeader::setLayoutWidthSource(std::function<int()> source) {
    m_layoutWidth = std::move(source);
    update();
}

int DeviceTableHeader::layoutWidth() const {
    return m_layoutWidth ? m_layoutWidth() : width();
}

std::optional<QRect> DeviceTableHeader::cellRect(DeviceColumn column) const {
    for (const auto& frame : layoutColumns(m_columns, layoutWidth())) {
        if (frame.column == column) {
            return QRectF(frame.x, 0, frame.width, height()).toAlignedRect();
        }
    }
    return std::nullopt;
}

std::optional<DeviceColumn> DeviceTableHeader::sortedColumn() const {
    if (m_clicked && columnSortKey(*m_clicked) == m_sort.key) {
        return m_clicked;
    }
    // An order chosen elsewhere (a menu, the stored order) marks the first column sorting by it.
    for (const DeviceColumn column : m_columns) {
        if (columnSortKey(column) == m_sort.key) {
            return column;
        }
    }
    return std::nullopt;
}

QSize DeviceTableHeader::sizeHint() const {
    return {600, kHeight};
}

QSize DeviceTableHeader::minimumSizeHint() const {
    return {0, kHeight};
}

std::optional<DeviceColumn> DeviceTableHeader::columnAt(const QPoint& point) const {
    for (const auto& frame : layoutColumns(m_columns, layoutWidth())) {
        if (point.x() >= frame.x && point.x() < frame.x + frame.width) {
            return frame.column;
        }
    }
    return std::nullopt;
}

void DeviceTableHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const auto column = columnAt(event->position().toPoint());
    m_pressed = column && columnSortKey(*column) ? column : std::nullopt;
}

void DeviceTableHeader::mouseReleaseEvent(QMouseEvent* event) {
    const auto pressed = std::exchange(m_pressed, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed ||
        !rect().contains(event->position().toPoint())) {
        return;
    }
    if (columnAt(event->position().toPoint()) == pressed) {
        m_clicked = pressed;
        emit sortRequested(*columnSortKey(*pressed));
    }
}

void DeviceTableHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void DeviceTableHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), toQColor(Theme::header));
    const auto sorted = sortedColumn();
    for (const auto& frame : layoutColumns(m_columns, layoutWidth())) {
        const QString title = QString::fromStdString(columnTitle(frame.column));
        if (title.isEmpty()) {
            continue;
        }
        const bool active = frame.column == sorted;
        const QFont font =
            uiFont(kTitleSize, active ? QFont::DemiBold : QFont::Medium, FontDesign::text);
        const QFontMetricsF metrics(font);
        // Titles stand at the left of their cell, the latency title too.
        const QRectF content(frame.contentX, 0, frame.contentWidth, height());
        const QSizeF chevron = symbolBox(kChevronSize);
        const qreal room = content.width() - (active ? kChevronGap + chevron.width() : 0);
        const QString shown = metrics.elidedText(title, Qt::ElideRight, std::max(0.0, room));
        const qreal titleWidth = metrics.horizontalAdvance(shown);
        painter.save();
        painter.setClipRect(content);
        painter.setFont(font);
        painter.setPen(toQColor(active ? Theme::text : Theme::textDim));
        painter.drawText(QRectF(content.left(), 0, titleWidth + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        if (active) {
            const QRectF box(content.left() + titleWidth + kChevronGap,
                             (height() - chevron.height()) / 2, chevron.width(), chevron.height());
            drawSymbol(painter, box, m_sort.ascending ? "chevron.up" : "chevron.down", kChevronSize,
                       toQColor(Theme::accent));
        }
        painter.restore();
    }
    painter.fillRect(QRectF(0, height() - 1, width(), 1), toQColor(Theme::separator));
}

} // namespace quarry
