#include "app/views/device_table/device_column.h"

#include <vector>

#include "app/model/device/host_presenter.h"
#include "app/model/text/format.h"
#include "app/views/device_table/device_row.h"
#include "core/model/localization.h"

namespace quarry {

namespace DeviceCellText {

std::string status(const DeviceRow& row) {
    return HostPresenter::statusHelp(row.host);
}

std::string ip(const DeviceRow& row) {
    return row.host.ip;
}

std::string name(const DeviceRow& row) {
    return row.title.value_or("—");
}

std::string vendor(const DeviceRow& row) {
    return row.host.vendor.value_or(DeviceRow::vendorFallback(row.host));
}

std::string mac(const DeviceRow& row) {
    return row.host.mac.value_or("—");
}

std::string services(const DeviceRow& row) {
    const auto cell = HostPresenter::servicesCell(row.host);
    std::vector<std::string> parts;
    for (const auto& chip : cell.services) {
        parts.push_back(chip.text);
    }
    for (const auto& chip : cell.ports) {
        parts.push_back(chip.text);
    }
    if (cell.overflow > 0) {
        parts.push_back("+" + std::to_string(cell.overflow));
    }
    if (cell.serviceTitle) {
        parts.push_back(*cell.serviceTitle);
    }
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        joined += i == 0 ? parts[i] : ", " + parts[i];
    }
    return joined;
}

std::string latency(const DeviceRow& row) {
    return Format::latency(row.host.rttMs);
}

} // namespace DeviceCellText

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
