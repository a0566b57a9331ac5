#include "app/views/device_table/device_column.h"

#include "core/model/localization.h"

namespace quarry {

std::string columnTitle(DeviceColumn column) {
    switch (column) {
    case DeviceColumn::status:
        return {};
    case DeviceColumn::ip:
        return L("Adresse IP", "IP Address");
    case DeviceColumn::name:
        return L("Nom", "Name");
    case DeviceColumn::vendor:
        return L("Fabricant", "Vendor");
    case DeviceColumn::mac:
        return L("Adresse MAC", "MAC Address");
    case DeviceColumn::services:
        return L("Services et ports", "Services & Ports");
    case DeviceColumn::latency:
        return L("Latence", "Latency");
    }
    return {};
}

std::optional<SortKey> columnSortKey(DeviceColumn column) {
    switch (column) {
    case DeviceColumn::status:
        return std::nullopt;
    case DeviceColumn::ip:
        return SortKey::ip;
    case DeviceColumn::name:
        return SortKey::name;
    case DeviceColumn::vendor:
        return SortKey::vendor;
    case DeviceColumn::mac:
        return SortKey::mac;
    case DeviceColumn::services:
        return SortKey::ports;
    case DeviceColumn::latency:
        return SortKey::latency;
    }
    return std::nullopt;
}

std::optional<double> columnWidth(DeviceColumn column) {
    switch (column) {
    case DeviceColumn::status:
        return 46;
    case DeviceColumn::ip:
        return 118;
    case DeviceColumn::vendor:
        return 160;
    case DeviceColumn::mac:
        return 130;
    case DeviceColumn::latency:
        return 62;
    case DeviceColumn::name:
    case DeviceColumn::services:
        return std::nullopt;
    }
    return std::nullopt;
}

bool isTrailingAligned(DeviceColumn column) {
    return column == DeviceColumn::latency;
}

std::vector<DeviceColumn> visibleColumns(double width) {
    std::vector<DeviceColumn> columns;
    for (const DeviceColumn column : kDeviceColumns) {
        // Comparisons with a NaN are false, so it falls to the narrowest set.
        const bool shown = column == DeviceColumn::mac      ? width >= 900
                           : column == DeviceColumn::vendor ? width >= 740
                                                            : true;
        if (shown) {
            columns.push_back(column);
        }
    }
    return columns;
}

} // namespace quarry
