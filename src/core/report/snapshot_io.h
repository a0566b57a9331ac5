#pragma once

#include "core/model/model_coding.h"
#include "core/report/scan_snapshot.h"
#include "core/result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quarry {

// The saved-scan document as JSON: pretty-printed, keys sorted, dates as UTC internet
// date-time text ("2026-10-14T17:46:40Z"), optional fields left out when absent. The engine
// only turns documents into bytes and back; the application does the file work.
namespace SnapshotIO {

struct EncodingError {
    std::string codingPath;
    std::string description;
    // The document's whole size in bytes, when that passed the bound it was encoded under.
    std::optional<std::uintmax_t> sizeOverBound;
};

// Fails only on a value JSON cannot hold (a non-finite round-trip time); nothing is returned
// in part.
Result<std::string, EncodingError> encode(const ScanSnapshot& snapshot);
// The same bytes, holding no more than about `bound` of them: a document that passes it is
// encoded to its end only to be measured, and fails with its size. A stop request fails it at
// the next host.
Result<std::string, EncodingError> encode(const ScanSnapshot& snapshot, std::uintmax_t bound,
                                          std::stop_token stop = {});

// All five top-level keys are required; a record needs only "ip" (older documents lack the
// rest). The first bad record fails the whole document: none is ever skipped. Keys the
// format does not name are ignored; "version" is read but not compared. A stop request ends the
// decoding at the next value, with a fault, and frees what was read.
Result<ScanSnapshot, DecodingError> decode(std::string_view bytes, std::stop_token stop = {});

// "Quarrymap-2026-10-14-1946.quarrydoc", in local time.
std::string defaultFileName(std::chrono::system_clock::time_point now);

} // namespace SnapshotIO
} // namespace quarry
