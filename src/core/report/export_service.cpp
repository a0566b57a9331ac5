#include "core/report/export_service.h"

#include "core/model/host_fields.h"
#include "core/model/localization.h"
#include "core/report/device_classifier.h"
#include "core/report/host_json.h"
#include "core/report/json_fields.h"
#include "core/report/json_writer.h"
#include "core/report/terminal_text.h"
#include "core/text/date_text.h"
#include "core/text/unicode_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>

namespace quarry::ExportService {
namespace {

using Json = nlohmann::json;

void appendInt(std::string& out, long long value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out.append(buf, end);
}

std::string_view statusWord(Host::Status status) {
    return rawValue(status);
}

// A spreadsheet runs a cell that starts with one of these as a formula; names and titles come
// from devices on the network, so such a cell gets a leading apostrophe, which spreadsheets
// show as text and every other reader keeps as a plain character.
bool looksLikeFormula(std::string_view cell) {
    return !cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@' ||
                             cell[0] == '\t' || cell[0] == '\r');
}

// The CSV goes to a terminal as often as to a file: control characters from peers (escape
// sequences) are replaced as in the text report; tabs and line breaks are quoted instead.
void appendCsvCell(std::string& out, std::string_view cell) {
    std::string fixed;
    if (!TerminalText::isPrintable(cell, true)) {
        fixed = TerminalText::printable(cell, true);
        cell = fixed;
    }
    if (looksLikeFormula(cell)) {
        fixed = "'" + std::string(cell);
        cell = fixed;
    }
    if (cell.find_first_of(",\"\n\r") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendOptionalCell(std::string& out, const std::optional<std::string>& cell) {
    if (cell)
        appendCsvCell(out, *cell);
}

void appendPorts(std::string& out, const std::vector<int>& ports, std::string_view separator) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (i > 0)
            out += separator;
        appendInt(out, ports[i]);
    }
}

// A CSV column: its fixed English header and how it writes a row's cell.
struct CsvColumn {
    std::string_view header;
    void (*write)(std::string& out, const Row& row);
};

void csvIP(std::string& out, const Row& row) {
    appendCsvCell(out, row.ip);
}

template <auto member> void csvText(std::string& out, const Row& row) {
    appendOptionalCell(out, row.*member);
}

// Numbers and status words are written as they are: a negative number is no formula.
void csvRtt(std::string& out, const Row& row) {
    if (row.rttMs) {
        char buf[400]; // room for the largest double in fixed notation
        auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, *row.rttMs, std::chars_format::fixed, 1);
        if (ec == std::errc())
            out.append(buf, end);
    }
}

void csvTtl(std::string& out, const Row& row) {
    if (row.ttl)
        appendInt(out, *row.ttl);
}

void csvPorts(std::string& out, const Row& row) {
    std::string ports;
    appendPorts(ports, row.openPorts, ";");
    appendCsvCell(out, ports);
}

void csvStatus(std::string& out, const Row& row) {
    out += statusWord(row.status);
}

constexpr CsvColumn kCsvColumns[] = {
    {"IP", csvIP},
    {"Label", csvText<&Row::label>},
    {"Hostname", csvText<&Row::hostname>},
    {"MAC", csvText<&Row::mac>},
    {"Vendor", csvText<&Row::vendor>},
    {"RTT (ms)", csvRtt},
    {"TTL", csvTtl},
    {"Open Ports", csvPorts},
    {"NetBIOS Name", csvText<&Row::netbiosName>},
    {"Workgroup", csvText<&Row::workgroup>},
    {"Service Title", csvText<&Row::serviceTitle>},
    {"Status", csvStatus},
};

void writeRow(JsonWriter& w, const Row& row) {
    const HostJson::Extra extras[] = {{"deviceType", &row.deviceType}, {"label", &row.label}};
    HostJson::writeExported(w, row, extras);
}

Result<Row, DecodingError> rowFromJson(const Json& value, const std::string& path) {
    JsonFields::Reader r(value, path);
    Row row;
    r.requiredString("ip", row.ip);
    r.optionalString("label", row.label);
    r.optionalString("hostname", row.hostname);
    r.optionalString("mac", row.mac);
    r.optionalString("vendor", row.vendor);
    r.optionalNumber("rttMs", row.rttMs);
    r.optionalInt("ttl", row.ttl);
    r.requiredIntList("openPorts", row.openPorts);
    r.optionalString("netbiosName", row.netbiosName);
    r.optionalString("workgroup", row.workgroup);
    r.optionalString("serviceTitle", row.serviceTitle);
    r.optionalVendorStatus("vendorStatus", row.vendorStatus);
    r.optionalRole("role", row.role);
    r.optionalString("deviceType", row.deviceType);
    r.requiredStatus("status", row.status);
    if (r.failed())
        return unexpected(r.error());
    return row;
}

// A column of the text report: its header, its narrowest width and a row's cell, made safe
// for a terminal. The last column is not padded.
struct ReportColumn {
    std::string_view frenchHeader;
    std::string_view englishHeader;
    std::size_t minWidth;
    std::string (*cell)(const Row& row);
};

constexpr std::string_view kDash = "\u2014";

std::string printableOrDash(const std::optional<std::string>& text) {
    return text ? TerminalText::printable(*text) : std::string(kDash);
}

std::string reportIP(const Row& row) {
    return TerminalText::printable(row.ip);
}

// The caller's label first, then the names the host gave.
std::string reportName(const Row& row) {
    std::string name = printableOrDash(row.label      ? row.label
                                       : row.hostname ? row.hostname
                                                      : row.netbiosName);
    if (row.role)
        name += " (" + text::toLower(label(*row.role)) + ")";
    return name;
}

std::string reportVendor(const Row& row) {
    return printableOrDash(row.vendor);
}

std::string reportStatus(const Row& row) {
    return std::string(statusWord(row.status));
}

std::string reportPorts(const Row& row) {
    std::string ports;
    if (row.openPorts.empty())
        ports = kDash;
    else
        appendPorts(ports, row.openPorts, ", ");
    if (row.serviceTitle)
        ports += " \u00B7 " + TerminalText::printable(*row.serviceTitle);
    return ports;
}

constexpr ReportColumn kReportColumns[] = {
    {"IP", "IP", 15, reportIP},
    {"Nom", "Name", 20, reportName},
    {"Fabricant", "Vendor", 20, reportVendor},
    {"État", "Status", 8, reportStatus},
    {"Ports", "Ports", 0, reportPorts},
};

using ReportLine = std::array<std::string, std::size(kReportColumns)>;

void appendPadded(std::string& out, const std::string& cell, std::size_t width) {
    out += cell;
    for (std::size_t n = TerminalText::characterCount(cell); n < width; ++n)
        out += ' ';
}

} // namespace

std::vector<Row> rows(const std::vector<Host>& hosts, const LabelFunction& label) {
    std::vector<Row> out;
    out.reserve(hosts.size());
    for (const Host& h : hosts) {
        Row& row = out.emplace_back(Row{h, {}, {}});
        fillRow(row, label);
    }
    return out;
}

void fillRow(Row& row, const LabelFunction& label) {
    const Host& h = row;
    const DeviceType type = DeviceClassifier::classify(h);
    if (label)
        row.label = label(h);
    if (type != DeviceType::unknown)
        row.deviceType = std::string(rawValue(type));
    if (!row.hostname)
        row.hostname = std::move(row.bonjourName);
    if (!row.serviceTitle)
        row.serviceTitle = std::move(row.model);
    HostFields::forEach([&](const auto& field) {
        if (!field.exported()) {
            row.*field.member = {};
        }
    });
}

RowSource sourceOf(const std::vector<Row>& rows) {
    return {rows.size(), [&rows](const RowSource::Visit& visit) {
                for (const Row& row : rows) {
                    visit(row);
                }
            }};
}

std::string csv(const std::vector<Row>& rows) {
    return csv(sourceOf(rows));
}

std::string csv(const RowSource& rows) {
    std::string out;
    std::string_view separator;
    for (const CsvColumn& column : kCsvColumns) {
        out += separator;
        out += column.header;
        separator = ",";
    }
    out += '\n';
    out.reserve(out.size() + rows.count * 96);
    rows.each([&out](const Row& row) {
        std::string_view separator;
        for (const CsvColumn& column : kCsvColumns) {
            out += separator;
            column.write(out, row);
            separator = ",";
        }
        out += '\n';
    });
    return out;
}

Result<std::string, Error> json(const std::vector<Row>& rows) {
    return json(sourceOf(rows));
}

Result<std::string, Error> json(const RowSource& rows) {
    std::string out;
    out.reserve(rows.count * 400 + 2);
    JsonWriter w(out);
    w.beginArray();
    std::size_t index = 0;
    std::optional<Error> failure;
    rows.each([&](const Row& row) {
        if (failure) {
            return;
        }
        if (row.rttMs && !std::isfinite(*row.rttMs)) {
            failure = Error{JsonFields::indexPath("", index) +
                            L(".rttMs : une latence doit être un nombre fini",
                              ".rttMs: a round-trip time must be a finite number")};
            return;
        }
        writeRow(w, row);
        ++index;
    });
    if (failure) {
        return unexpected(std::move(*failure));
    }
    w.endArray();
    return out;
}

Result<std::vector<Row>, Error> rowsFromJson(std::string_view bytes) {
    auto parsed = JsonFields::parse(bytes);
    if (!parsed)
        return unexpected(Error{JsonFields::describe(parsed.error())});
    if (!parsed->is_array())
        return unexpected(
            Error{L("Il fallait une liste de lignes.", "Expected an array of rows.")});
    std::vector<Row> out;
    out.reserve(parsed->size());
    for (std::size_t i = 0; i < parsed->size(); ++i) {
        auto row = rowFromJson((*parsed)[i], JsonFields::indexPath("", i));
        if (!row)
            return unexpected(Error{JsonFields::describe(row.error())});
        out.push_back(std::move(*row));
    }
    return out;
}

std::string ipPortList(const std::vector<Row>& rows) {
    return ipPortList(sourceOf(rows));
}

std::string ipPortList(const RowSource& rows) {
    std::string out;
    rows.each([&out](const Row& row) {
        for (int port : row.openPorts) {
            out += row.ip;
            out += ':';
            appendInt(out, port);
            out += '\n';
        }
    });
    return out;
}

std::string textReport(const std::vector<Row>& rows, std::string_view rangeInput,
                       long long scannedTotal, long long aliveCount,
                       std::chrono::system_clock::time_point now) {
    return textReport(sourceOf(rows), rangeInput, scannedTotal, aliveCount, now);
}

std::string textReport(const RowSource& rows, std::string_view rangeInput, long long scannedTotal,
                       long long aliveCount, std::chrono::system_clock::time_point now) {
    // The columns' widths first, then the lines: a million lines' cells held at once would
    // weigh more than their rows.
    std::array<std::size_t, std::size(kReportColumns)> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = kReportColumns[i].minWidth;
    rows.each([&widths](const Row& row) {
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] =
                std::max(widths[i], TerminalText::characterCount(kReportColumns[i].cell(row)));
    });

    auto appendLine = [&](std::string& out, const ReportLine& line) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            appendPadded(out, line[i], widths[i]);
            out += "  ";
        }
        out += line.back();
        out += '\n';
    };

    std::string out;
    out.reserve(512 + rows.count * (widths[0] + widths[1] + widths[2] + 40));
    out += L("Rapport Quarrymap", "Quarrymap Report");
    out += '\n';
    out += L("Généré le : ", "Generated: ") + DateText::localMinute(now) + '\n';
    if (!rangeInput.empty())
        out += L("Plage : ", "Range: ") + TerminalText::printable(rangeInput) + '\n';
    out += L("Adresses sondées : ", "Addresses probed: ");
    appendInt(out, scannedTotal);
    out += '\n';
    out += L("Appareils trouvés : ", "Devices found: ");
    appendInt(out, aliveCount);
    out += '\n';
    const std::string rule(60, '-');
    out += rule + '\n';
    ReportLine header;
    for (std::size_t i = 0; i < header.size(); ++i)
        header[i] = L(kReportColumns[i].frenchHeader, kReportColumns[i].englishHeader);
    appendLine(out, header);
    out += rule + '\n';
    ReportLine line;
    rows.each([&](const Row& row) {
        for (std::size_t i = 0; i < line.size(); ++i)
            line[i] = kReportColumns[i].cell(row);
        appendLine(out, line);
    });
    return out;
}

std::string defaultFileName(std::string_view ext, std::chrono::system_clock::time_point now) {
    return "Quarrymap-" + DateText::localFileStamp(now) + "." + std::string(ext);
}

} // namespace quarry::ExportService
