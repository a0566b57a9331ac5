#pragma once

#include "core/model/host.h"
#include "core/result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarry {

// The four export formats (CSV, JSON, ip:port list, text report) and their default file
// names. Hosts are first flattened into rows, with the caller's label and the estimated
// device type; the renderers work on rows only. Pure functions: callers write the text where
// they want it. CSV and JSON use fixed English column names; the report is in the current
// language. Numbers are written with a point whatever the process locale.
namespace ExportService {

// A host as exports show it: its exported fields (HostFields), the Bonjour name standing for a
// missing host name and the hardware model for a missing page title, with the caller's label
// and the estimated device type. The fields exports leave out stay empty.
struct Row : Host {
    std::optional<std::string> label;
    std::optional<std::string> deviceType; // raw value; absent when the estimate is unknown

    friend bool operator==(const Row&, const Row&) = default;
};

struct Error {
    std::string message;
};

using LabelFunction = std::function<std::optional<std::string>(const Host&)>;

// One row per host, in order; `label` is called once per host (may be empty: no labels).
std::vector<Row> rows(const std::vector<Host>& hosts, const LabelFunction& label = {});
// Makes `row`, which holds a whole host, the row that rows() makes of that host, in place.
void fillRow(Row& row, const LabelFunction& label = {});

// Rows handed over one at a time, for a list too large to hold whole as rows: `each` shows
// every row to `visit`, in order, and may be called more than once (the report reads them
// twice). `count` is how many there are.
struct RowSource {
    using Visit = std::function<void(const Row&)>;
    using Each = std::function<void(const Visit& visit)>;

    RowSource(std::size_t count, Each each) : count(count), each(std::move(each)) {}

    std::size_t count;
    Each each;
};
// Of rows held whole; they must outlive the source.
RowSource sourceOf(const std::vector<Row>& rows);

// Header line, then one line per row; every line ends in a line feed.
std::string csv(const std::vector<Row>& rows);
std::string csv(const RowSource& rows);

// A pretty-printed array of objects with sorted keys; absent fields are left out. Fails only
// on a value JSON cannot hold (a non-finite round-trip time).
Result<std::string, Error> json(const std::vector<Row>& rows);
Result<std::string, Error> json(const RowSource& rows);

// Reads back what json() writes: "ip", "openPorts" and "status" are required, other keys are
// read when present, unknown keys are ignored.
Result<std::vector<Row>, Error> rowsFromJson(std::string_view bytes);

// "ip:port" per open port, one per line; the empty text when no row has an open port.
std::string ipPortList(const std::vector<Row>& rows);
std::string ipPortList(const RowSource& rows);

// The plain-text report for people, in the current language.
std::string textReport(const std::vector<Row>& rows, std::string_view rangeInput,
                       long long scannedTotal, long long aliveCount,
                       std::chrono::system_clock::time_point now);
std::string textReport(const RowSource& rows, std::string_view rangeInput, long long scannedTotal,
                       long long aliveCount, std::chrono::system_clock::time_point now);

// "Quarrymap-2025-01-31-0905.csv": local time, to the minute.
std::string defaultFileName(std::string_view ext, std::chrono::system_clock::time_point now);

} // namespace ExportService
} // namespace quarry
