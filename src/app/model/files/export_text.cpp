#include "app/model/files/export_text.h"

namespace quarry::ExportText {

void fillRows(std::vector<ExportService::Row>& rows, const LabelTable& labels) {
    const ExportService::LabelFunction label = [&labels](const Host& host) {
        return MACAddress::label(labels, host.mac, host.ip);
    };
    for (auto& row : rows) {
        ExportService::fillRow(row, label);
    }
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
