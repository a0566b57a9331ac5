#include "app/model/files/saved_scan_reader.h"

#include "app/model/hosts/saved_scan.h"

namespace quarry {

namespace {

SavedScanReader::Outcome readDocument(const std::filesystem::path& file, ShownHostList::Rules rules,
                                      std::stop_token stop) {
    auto snapshot = SavedScan::read(file, stop);
    if (!snapshot || stop.stop_requested()) {
        return unexpected(snapshot ? std::string() : snapshot.error());
    }
    SavedScanReader::Document document;
    // The decoded records become the list's own, with no copy.
    document.hosts = SavedScan::restoredHostsWithKeys(std::move(snapshot->hosts), std::move(rules));
    document.snapshot = std::move(snapshot).value();
    document.snapshot.hosts.clear();
    return document;
}

} // namespace

SavedScanReader::SavedScanReader(Done done, QObject* parent)
    : LatestFileWork(parent), m_done(std::move(done)) {}

void SavedScanReader::read(std::filesystem::path file, ShownHostList::Rules rules) {
    start(file, [this, file, rules = std::move(rules)](std::stop_token stop) -> Landing {
        auto outcome = std::make_shared<Outcome>(readDocument(file, rules, stop));
        return [this, file, outcome] { m_done(file, std::move(*outcome)); };
    });
}

} // namespace quarry
