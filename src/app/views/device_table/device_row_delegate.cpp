#include "app/views/device_table/device_row_delegate.h"

#include <QAbstractScrollArea>
#include <QPainter>

#include <algorithm>

#include "app/views/device_table/device_column_layout.h"
#include "app/views/device_table/device_row_painter.h"
#include "app/views/device_table/device_table_model.h"

namespace quarry {

DeviceRowDelegate::DeviceRowDelegate(const DeviceTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_columns(visibleColumns(0)) {}

void DeviceRowDelegate::setColumns(std::vector<DeviceColumn> columns) {
    m_columns = std::move(columns);
}

void DeviceRowDelegate::setHover(std::optional<int> row, std::optional<std::size_t> hotspot) {
    m_hoverRow = row;
    m_hoverSpot = hotspot;
}

void DeviceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // Items may run wider than the viewport; the columns are laid out across what shows.
    QRectF rect(option.rect);
    if (const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget)) {
        rect.setWidth(std::min<qreal>(rect.width(), view->viewport()->width()));
    }
    DeviceRowPainter::paint(*painter, m_model.deviceRow(index.row()),
                            layoutColumns(m_columns, rect.width()), rect,
                            m_hoverRow == index.row() ? m_hoverSpot : std::nullopt);
}

QSize DeviceRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {1, int(DeviceRowPainter::kRowHeight)};
}

} // namespace quarry
