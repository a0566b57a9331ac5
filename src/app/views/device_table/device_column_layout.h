#pragma once

#include <vector>

#include "app/views/device_table/device_column.h"

namespace quarry {

// Where each visible column sits across the table, shared by the header and every row so that
// they always line up: the insets below before the first cell and after the last; the status
// cell exactly its width; every other cell its width plus kCellPadding on each side; the
// flexible columns share what is left, equally, never below zero.
struct DeviceCellFrame {
    DeviceColumn column;
    double x = 0;        // the cell, padding included
    double width = 0;    //
    double contentX = 0; // the cell without its padding
    double contentWidth = 0;
};

inline constexpr double kTableLeadingInset = 10;
inline constexpr double kTableTrailingInset = 14;
inline constexpr double kCellPadding = 6;

std::vector<DeviceCellFrame> layoutColumns(const std::vector<DeviceColumn>& columns,
                                           double tableWidth);

} // namespace quarry
