#pragma once

#include "app/model/files/export_format.h"
#include "core/model/mac_address.h"
#include "core/report/export_service.h"
#include "core/result.h"

#include <chrono>
#include <cstddef>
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

// The rows of an export of `hosts`, made one at a time as they are read: those at `positions`,
// in that order, or, with `aliveOnly`, those of them alive; labelled from `labels`. A million
// rows held whole would weigh more than their hosts. `hosts` and `positions` must outlive it.
ExportService::RowSource rowsOf(const std::vector<Host>& hosts,
                                const std::vector<std::size_t>& positions, bool aliveOnly,
                                const LabelTable& labels);

// The export's text in `format`, or why there is none.
Result<std::string, std::string>
render(ExportFormat format, const std::vector<ExportService::Row>& rows, const Heading& heading);
Result<std::string, std::string> render(ExportFormat format, const ExportService::RowSource& rows,
                                        const Heading& heading);

} // namespace quarry::ExportText
