#include "app/views/device_table/device_column.h"

#include <vector>

#include "core/model/localization.h"

namespace quarry {

namespace {

const DeviceColumnTraits& traits(DeviceColumn column) {
    return kDeviceColumnTraits[static_cast<std::size_t>(column)];
}

} // namespace

std::string columnText(DeviceColumn column, const DeviceRow& row) {
    return traits(column).text(row);
}

std::string columnTitle(DeviceColumn column) {
    const auto& t = traits(column);
    return t.englishTitle.empty() ? std::string() : L(t.frenchTitle, t.englishTitle);
}

std::optional<SortKey> columnSortKey(DeviceColumn column) {
    return traits(column).sortKey;
}

std::optional<double> columnWidth(DeviceColumn column) {
    return traits(column).width;
}

DeviceCellDrawing::Draw columnDrawing(DeviceColumn column) {
    return traits(column).draw;
}

std::vector<DeviceColumn> visibleColumns(double width) {
    std::vector<DeviceColumn> columns;
    for (const auto& t : kDeviceColumnTraits) {
        // Comparisons with a NaN are false, so it falls to the narrowest set.
        if (!t.shownFrom || width >= *t.shownFrom) {
            columns.push_back(t.column);
        }
    }
    return columns;
}

} // namespace quarry
