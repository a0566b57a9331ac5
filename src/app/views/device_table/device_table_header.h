#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/model/list/sort_choice.h"
#include "app/views/device_table/device_column.h"

namespace quarry {

// The column titles above the device list, 26 points high. Each sortable title is a borderless
// button over its whole cell; the active column is brighter and carries a chevron for its
// direction. The status column's cell never reacts.
class DeviceTableHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 26;

    explicit DeviceTableHeader(QWidget* parent = nullptr);

    void setColumns(std::vector<DeviceColumn> columns);
    const std::vector<DeviceColumn>& columns() const { return m_columns; }
    void setSortChoice(SortChoice choice);
    const SortChoice& sortChoice() const { return m_sort; }
    // The column marked with the sort chevron: the one last clicked while the order is still
    // its key, else the first visible one with the order's key.
    std::optional<DeviceColumn> sortedColumn() const;
    // Where the width the columns are laid out in comes from, read at each paint: the rows
    // below may be narrower than the header (a scroll bar beside them). Unset: its own width.
    void setLayoutWidthSource(std::function<int()> source);
    // The clickable cell of a visible column, padding included.
    std::optional<QRect> cellRect(DeviceColumn column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void sortRequested(SortKey key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<DeviceColumn> columnAt(const QPoint& point) const;
    int layoutWidth() const;

    std::vector<DeviceColumn> m_columns;
    SortChoice m_sort;
    std::optional<DeviceColumn> m_pressed;
    std::optional<DeviceColumn> m_clicked;
    std::function<int()> m_layoutWidth;
};

} // namespace quarry
