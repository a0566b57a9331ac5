#include "app/model/export_text.h"

#include <iterator>

namespace quarry::ExportText {

std::vector<ExportService::Row> rows(std::vector<std::vector<Host>> blocks,
                                     const LabelTable& labels) {
    std::size_t count = 0;
    for (const auto& block : blocks) {
        count += block.size();
    }
    std::vector<ExportService::Row> rows;
    rows.reserve(count);
    const auto label = [&labels](const Host& host) {
        return MACAddress::label(labels, host.mac, host.ip);
    };
    for (auto& block : blocks) {
        auto made = ExportService::rows(block, label);
        std::move(made.begin(), made.end(), std::back_inserter(rows));
        block = {};
    }
    return rows;
}

Result<std::string, std::string>
render(ExportFormat format, const std::vector<ExportService::Row>& rows, const Heading& heading) {
    switch (format) {
    case ExportFormat::csv:
        return ExportService::csv(rows);
    case ExportFormat::json: {
        auto json = ExportService::json(rows);
        if (!json) {
            return unexpected(json.error().message);
        }
        return std::move(*json);
    }
    case ExportFormat::ipPort:
        return ExportService::ipPortList(rows);
    case ExportFormat::text:
        return ExportService::textReport(rows, heading.rangeInput, heading.scanned, heading.alive,
                                         heading.now);
    }
    return ExportService::csv(rows);
}

} // namespace quarry::ExportText
