#pragma once

#include "app/model/files/latest_file_work.h"
#include "app/model/hosts/saved_scan.h"
#include "core/report/scan_snapshot.h"
#include "core/result.h"

#include <filesystem>
#include <functional>
#include <string>

namespace quarry {

// Reads, decodes and restores saved scans on worker threads (LatestFileWork): only the latest
// read's outcome is handed over, and a newer read or cancel() stops an older one's decoding.
class SavedScanReader : public LatestFileWork {
    Q_OBJECT

public:
    // A document whose hosts are already restored as a reopened scan shows them, with their
    // sort keys (SavedScan::restoredHostsWithKeys); its own host list is left empty.
    struct Document {
        ScanSnapshot snapshot;
        SavedScan::RestoredHosts hosts;
    };
    // A document, or the sentence naming the file and why it could not be read.
    using Outcome = Result<Document, std::string>;
    using Done = std::function<void(const std::filesystem::path& file, Outcome outcome)>;

    explicit SavedScanReader(Done done, QObject* parent = nullptr);

    // Made off the main thread too: the list the hosts show under `rules`, the shown list's
    // rules when the read starts.
    void read(std::filesystem::path file, ShownHostList::Rules rules);

private:
    Done m_done;
};

} // namespace quarry
