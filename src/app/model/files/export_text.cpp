#include "app/model/files/export_text.h"

#include <algorithm>

namespace quarry::ExportText {

ExportService::RowSource rowsOf(const std::vector<Host>& hosts,
                                const std::vector<std::size_t>& positions, bool aliveOnly,
                                const LabelTable& labels) {
    const auto taken = [&hosts, aliveOnly](std::size_t position) {
        return !aliveOnly || hosts[position].status == Host::Status::alive;
    };
    const auto count =
        static_cast<std::size_t>(std::count_if(positions.begin(), positions.end(), taken));
    return {count,
            [&hosts, &positions, &labels, taken](const ExportService::RowSource::Visit& visit) {
                const ExportService::LabelFunction label = [&labels](const Host& host) {
                    return MACAddress::label(labels, host.mac, host.ip);
                };
                // One row, refilled for each host: its texts keep their room.
                ExportService::Row row;
                for (const std::size_t position : positions) {
                    if (!taken(position)) {
                        continue;
                    }
                    static_cast<Host&>(row) = hosts[position];
                    row.label.reset();
                    row.deviceType.reset();
                    ExportService::fillRow(row, label);
                    visit(row);
                }
            }};
}

Result<std::string, std::string>
render(ExportFormat format, const std::vector<ExportService::Row>& rows, const Heading& heading) {
    return render(format, ExportService::sourceOf(rows), heading);
}

Result<std::string, std::string> render(ExportFormat format, const ExportService::RowSource& rows,
                                        const Heading& heading) {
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
