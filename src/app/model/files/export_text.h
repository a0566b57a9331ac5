#pragma once

#include "app/model/files/export_format.h"
#include "core/model/mac_address.h"
#include "core/report/export_service.h"
#include "core/result.h"

#include <chrono>
#include <string>
#include <vector>

namespace quarry::ExportText {

// What the text report says besides its rows: the range, the addresses probed and the devices
// found, and when.
struct Heading {
    std::string rangeInput;
    long long scanned = 0;
    long long alive = 0;
    std::chrono::system_clock::time_point now;
};

// Fills rows that each hold a whole host (ExportService::fillRow), labelled from `labels`.
void fillRows(std::vector<ExportService::Row>& rows, const LabelTable& labels);

// The export's text in `format`, or why there is none.
Result<std::string, std::string>
render(ExportFormat format, const std::vector<ExportService::Row>& rows, const Heading& heading);

} // namespace quarry::ExportText
