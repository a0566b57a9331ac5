#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/list/sort_key.h"

class QRectF;

namespace quarry {

struct DeviceRow;
class DeviceCellPass;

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

// What each cell of the device table says in words, in the current language: the model gives
// it for the cell and the painter writes it (the name and services cells draw their chips
// around the same words). Defined beside each cell's drawing, in device_row_painter.cpp, so
// that a column's words and looks are written in one place.
namespace DeviceCellText {

// The status dot's help: "Responds to ping".
std::string status(const DeviceRow& row);
std::string ip(const DeviceRow& row);
// The label, else the display name, else "—".
std::string name(const DeviceRow& row);
// The vendor, else what stands for a missing one.
std::string vendor(const DeviceRow& row);
std::string mac(const DeviceRow& row);
// The chips' texts, joined by ", ", then "+N" for those left out and the service's title.
std::string services(const DeviceRow& row);
std::string latency(const DeviceRow& row);

} // namespace DeviceCellText

// How each cell of the device table is drawn, in one pass over a row (device_row_painter.cpp):
// `frame` is the whole cell, `content` the cell within its padding.
namespace DeviceCellDrawing {

using Draw = void (*)(DeviceCellPass& pass, const QRectF& frame, const QRectF& content);

// The status dot and the type symbol, centred in the cell.
void status(DeviceCellPass& pass, const QRectF& frame, const QRectF& content);
void ip(DeviceCellPass& pass, const QRectF& frame, const QRectF& content);
// The title, the role chip, the model and the change badge.
void name(DeviceCellPass& pass, const QRectF& frame, const QRectF& content);
void vendor(DeviceCellPass& pass, const QRectF& frame, const QRectF& content);
void mac(DeviceCellPass& pass, const QRectF& frame, const QRectF& content);
// The service and port chips, then what was left out.
void services(DeviceCellPass& pass, const QRectF& frame, const QRectF& content);
void latency(DeviceCellPass& pass, const QRectF& frame, const QRectF& content);

} // namespace DeviceCellDrawing

// What the table needs to know of a column: what its cells say and how they are drawn, its
// header, its order and its place.
struct DeviceColumnTraits {
    DeviceColumn column;
    // What a cell says: the model's text for it, and what the painter writes.
    std::string (*text)(const DeviceRow&) = nullptr;
    DeviceCellDrawing::Draw draw = nullptr;
    std::string_view frenchTitle{}; // empty for a column without a header title
    std::string_view englishTitle{};
    std::optional<SortKey> sortKey{}; // what a click on its header sorts by; none: it does not sort
    std::optional<double> width{};    // none: flexible, sharing what the fixed columns leave
    std::optional<double> shownFrom{}; // the narrowest table width that shows it; none: any
};

// One row per column, in the enumeration's order.
inline constexpr std::array kDeviceColumnTraits{
    DeviceColumnTraits{.column = DeviceColumn::status,
                       .text = DeviceCellText::status,
                       .draw = DeviceCellDrawing::status,
                       .width = 46},
    DeviceColumnTraits{.column = DeviceColumn::ip,
                       .text = DeviceCellText::ip,
                       .draw = DeviceCellDrawing::ip,
                       .frenchTitle = "Adresse IP",
                       .englishTitle = "IP Address",
                       .sortKey = SortKey::ip,
                       .width = 118},
    DeviceColumnTraits{.column = DeviceColumn::name,
                       .text = DeviceCellText::name,
                       .draw = DeviceCellDrawing::name,
                       .frenchTitle = "Nom",
                       .englishTitle = "Name",
                       .sortKey = SortKey::name},
    DeviceColumnTraits{.column = DeviceColumn::vendor,
                       .text = DeviceCellText::vendor,
                       .draw = DeviceCellDrawing::vendor,
                       .frenchTitle = "Fabricant",
                       .englishTitle = "Vendor",
                       .sortKey = SortKey::vendor,
                       .width = 160,
                       .shownFrom = 740},
    DeviceColumnTraits{.column = DeviceColumn::mac,
                       .text = DeviceCellText::mac,
                       .draw = DeviceCellDrawing::mac,
                       .frenchTitle = "Adresse MAC",
                       .englishTitle = "MAC Address",
                       .sortKey = SortKey::mac,
                       .width = 130,
                       .shownFrom = 900},
    DeviceColumnTraits{.column = DeviceColumn::services,
                       .text = DeviceCellText::services,
                       .draw = DeviceCellDrawing::services,
                       .frenchTitle = "Services et ports",
                       .englishTitle = "Services & Ports",
                       .sortKey = SortKey::ports},
    DeviceColumnTraits{.column = DeviceColumn::latency,
                       .text = DeviceCellText::latency,
                       .draw = DeviceCellDrawing::latency,
                       .frenchTitle = "Latence",
                       .englishTitle = "Latency",
                       .sortKey = SortKey::latency,
                       .width = 62},
};
static_assert([] {
    for (std::size_t i = 0; i < kDeviceColumnTraits.size(); ++i) {
        if (kDeviceColumnTraits[i].column != static_cast<DeviceColumn>(i)) {
            return false;
        }
    }
    return true;
}());

inline constexpr auto kDeviceColumns = [] {
    std::array<DeviceColumn, kDeviceColumnTraits.size()> columns{};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columns[i] = kDeviceColumnTraits[i].column;
    }
    return columns;
}();

// The column's position among all columns, as the table model numbers them.
constexpr int columnIndex(DeviceColumn column) {
    return static_cast<int>(column);
}
// What the column's cell of `row` says.
std::string columnText(DeviceColumn column, const DeviceRow& row);
// The header title in the current language (empty for the status column).
std::string columnTitle(DeviceColumn column);
// The sort key a click on the column's header chooses; none for the status column.
std::optional<SortKey> columnSortKey(DeviceColumn column);
// The column's fixed width; none for a flexible column, which shares what the fixed ones leave.
std::optional<double> columnWidth(DeviceColumn column);
// How the column's cells are drawn.
DeviceCellDrawing::Draw columnDrawing(DeviceColumn column);

// The columns a table `width` wide shows, in order: those shown from that width or narrower
// (also for a width that is not a number, those shown at any width).
std::vector<DeviceColumn> visibleColumns(double width);

} // namespace quarry
