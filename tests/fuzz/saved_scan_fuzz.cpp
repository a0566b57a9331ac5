// A saved-scan document as the engine reads it, and the exports of what it read. A document
// that reads is written again and must read back the same.
#include "core/report/export_service.h"
#include "core/report/snapshot_io.h"

#include <cstdlib>

#include "fuzz_files.h"

namespace {

bool sameSnapshot(const quarry::ScanSnapshot& a, const quarry::ScanSnapshot& b) {
    return a.version == b.version && a.createdAt == b.createdAt && a.rangeInput == b.rangeInput &&
           a.hosts == b.hosts && a.labels == b.labels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarry;
    const auto bytes = fuzz::bytesOf(data, size);
    (void)ExportService::rowsFromJson(bytes);
    const auto snapshot = SnapshotIO::decode(bytes);
    if (!snapshot) {
        return 0;
    }
    const auto rows = ExportService::rows(snapshot->hosts);
    (void)ExportService::csv(rows);
    (void)ExportService::json(rows);
    (void)ExportService::ipPortList(rows);
    (void)ExportService::textReport(rows, snapshot->rangeInput, 1, 1, {});

    const auto written = SnapshotIO::encode(*snapshot);
    if (!written) {
        return 0;
    }
    const auto reread = SnapshotIO::decode(*written);
    if (!reread || !sameSnapshot(*snapshot, *reread)) {
        std::abort(); // what was saved does not reopen as it was
    }
    return 0;
}
