#pragma once

#include "app/model/saved_scan.h"
#include "core/report/scan_snapshot.h"
#include "core/result.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quarry {

// Reads, decodes and restores saved scans on worker threads, so the window keeps drawing while a
// large document loads. Only the latest read's outcome is handed over, on the reader's own thread:
// a newer read or cancel() drops what an older one finds, however far it got. Destroying the reader
// waits for its workers; no outcome is handed over after that.
class SavedScanReader : public QObject {
    Q_OBJECT

public:
    // A document whose hosts are already restored as a reopened scan shows them, with their
    // sort keys (SavedScan::restoredHostsWithKeys); its own host records are dropped.
    struct Document {
        ScanSnapshot snapshot;
        SavedScan::RestoredHosts hosts;
    };
    // A document, or the sentence naming the file and why it could not be read.
    using Outcome = Result<Document, std::string>;
    using Done = std::function<void(const std::filesystem::path& file, Outcome outcome)>;

    explicit SavedScanReader(Done done, QObject* parent = nullptr);
    ~SavedScanReader() override;

    void read(std::filesystem::path file);
    void cancel();
    // The file whose outcome is still to come.
    const std::optional<std::filesystem::path>& file() const { return m_file; }

signals:
    void fileChanged();

private:
    struct Worker {
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };

    void handOver(std::uint64_t generation, Outcome outcome);
    void setFile(std::optional<std::filesystem::path> file);
    // A stopped worker finishes its decoding but hands nothing over.
    void stopWorkers();
    // Joins workers that are done; those of dropped reads may still be decoding.
    void joinFinishedWorkers();

    Done m_done;
    std::uint64_t m_generation = 0;
    std::optional<std::filesystem::path> m_file;
    std::vector<Worker> m_workers;
};

} // namespace quarry
