#pragma once

#include <algorithm>
#include <vector>

#include "app/views/device_table/device_column.h"

namespace quarry {

// Every column in the table's order, less those named: what a narrower table shows, written so
// that a column added to kDeviceColumnTraits needs no test rewritten.
inline std::vector<DeviceColumn> columnsWithout(const std::vector<DeviceColumn>& hidden) {
    std::vector<DeviceColumn> columns;
    for (const DeviceColumn column : kDeviceColumns) {
        if (std::find(hidden.begin(), hidden.end(), column) == hidden.end()) {
            columns.push_back(column);
        }
    }
    return columns;
}

} // namespace quarry
