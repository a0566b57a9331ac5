#include "app/model/saved_scan_reader.h"

#include "app/model/saved_scan.h"

namespace quarry {

namespace {

SavedScanReader::Outcome readDocument(const std::filesystem::path& file, std::stop_token stop) {
    auto snapshot = SavedScan::read(file, stop);
    if (!snapshot || stop.stop_requested()) {
        return unexpected(snapshot ? std::string() : snapshot.error());
    }
    SavedScanReader::Document document;
    // The decoded records become the list's own, with no copy.
    document.hosts = SavedScan::restoredHostsWithKeys(std::move(snapshot->hosts));
    document.snapshot = std::move(snapshot).value();
    document.snapshot.hosts.clear();
    return document;
}

} // namespace

SavedScanReader::SavedScanReader(Done done, QObject* parent)
    : LatestFileRead(parent), m_done(std::move(done)) {}

void SavedScanReader::read(std::filesystem::path file) {
    start(file, [this, file](std::stop_token stop) -> Landing {
        auto outcome = std::make_shared<Outcome>(readDocument(file, stop));
        return [this, file, outcome] { m_done(file, std::move(*outcome)); };
    });
}

} // namespace quarry
