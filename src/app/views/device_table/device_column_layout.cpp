#include "app/views/device_table/device_column_layout.h"

#include <algorithm>

namespace quarry {

namespace {

double padding(DeviceColumn column) {
    return column == DeviceColumn::status ? 0 : kCellPadding;
}

} // namespace

std::vector<DeviceCellFrame> layoutColumns(const std::vector<DeviceColumn>& columns,
                                           double tableWidth) {
    double fixed = 0;
    int flexibleCount = 0;
    for (const DeviceColumn column : columns) {
        fixed += 2 * padding(column);
        if (const auto width = columnWidth(column)) {
            fixed += *width;
        } else {
            ++flexibleCount;
        }
    }
    const double leftover = tableWidth - kTableLeadingInset - kTableTrailingInset - fixed;
    const double flexibleWidth = flexibleCount == 0 ? 0 : std::max(0.0, leftover / flexibleCount);

    std::vector<DeviceCellFrame> frames;
    frames.reserve(columns.size());
    double x = kTableLeadingInset;
    for (const DeviceColumn column : columns) {
        const double content = columnWidth(column).value_or(flexibleWidth);
        const double pad = padding(column);
        frames.push_back({column, x, content + 2 * pad, x + pad, content});
        x += content + 2 * pad;
    }
    return frames;
}

} // namespace quarry
