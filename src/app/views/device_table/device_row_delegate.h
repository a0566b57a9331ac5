#pragma once

#include <QStyledItemDelegate>

#include <optional>
#include <vector>

#include "app/views/device_table/device_column.h"

namespace quarry {

class DeviceTableModel;

// Paints each row of the device list whole (every visible column) with DeviceRowPainter, from
// the row the model builds; the list tells it the visible columns and the hovered chip.
class DeviceRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit DeviceRowDelegate(const DeviceTableModel& model, QObject* parent = nullptr);

    void setColumns(std::vector<DeviceColumn> columns);
    const std::vector<DeviceColumn>& columns() const { return m_columns; }
    // The hovered hotspot of one row, or none.
    void setHover(std::optional<int> row, std::optional<std::size_t> hotspot);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const DeviceTableModel& m_model;
    std::vector<DeviceColumn> m_columns;
    std::optional<int> m_hoverRow;
    std::optional<std::size_t> m_hoverSpot;
};

} // namespace quarry
