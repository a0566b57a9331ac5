#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/model/sort_choice.h"

namespace quarry {

// The device table's columns, left to right.
enum class DeviceColumn {
    status,
    ip,
    name,
    vendor,
    mac,
    services,
    latency,
};

inline constexpr std::array kDeviceColumns{
    DeviceColumn::status, DeviceColumn::ip,       DeviceColumn::name,   DeviceColumn::vendor,
    DeviceColumn::mac,    DeviceColumn::services, DeviceColumn::latency};

// The header title in the current language (empty for the status column).
std::string columnTitle(DeviceColumn column);
// The sort key a click on the column's header chooses; none for the status column.
std::optional<SortKey> columnSortKey(DeviceColumn column);
// The column's fixed width; none for the two flexible columns (name, services), which share
// what the fixed ones leave.
std::optional<double> columnWidth(DeviceColumn column);
// Latency values stand at the right edge of their cell, everything else at the left.
bool isTrailingAligned(DeviceColumn column);

// The columns a table `width` wide shows, in order: all from 900, all but the MAC from 740,
// else (also for a width that is not a number) neither vendor nor MAC.
std::vector<DeviceColumn> visibleColumns(double width);

} // namespace quarry
