#pragma once

#include <string>

#include "app/model/list/sort_key.h"
#include "app/views/device_table/device_column.h"

namespace quarry {

// The title of the column whose header sorts by `key`, for the benches' printouts.
inline std::string sortKeyTitle(SortKey key) {
    for (const DeviceColumnTraits& column : kDeviceColumnTraits) {
        if (column.sortKey == key) {
            return columnTitle(column.column);
        }
    }
    return {};
}

} // namespace quarry
