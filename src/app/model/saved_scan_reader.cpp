#include "app/model/saved_scan_reader.h"

#include "app/model/saved_scan.h"

#include <algorithm>

namespace quarry {

namespace {

SavedScanReader::Outcome readDocument(const std::filesystem::path& file) {
    auto snapshot = SavedScan::read(file);
    if (!snapshot) {
        return unexpected(snapshot.error());
    }
    SavedScanReader::Document document;
    document.hosts = SavedScan::restoredHostsWithKeys(*snapshot);
    document.snapshot = std::move(snapshot).value();
    // The records are freed here rather than on the window's thread.
    std::vector<ScanSnapshot::HostRecord>().swap(document.snapshot.hosts);
    return document;
}

} // namespace

SavedScanReader::SavedScanReader(Done done, QObject* parent)
    : QObject(parent), m_done(std::move(done)) {}

SavedScanReader::~SavedScanReader() {
    stopWorkers();
    // The workers' threads join here, before QObject drops the outcomes they posted.
    m_workers.clear();
}

void SavedScanReader::read(std::filesystem::path file) {
    stopWorkers();
    joinFinishedWorkers();
    const std::uint64_t generation = ++m_generation;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([this, generation, file, finished](std::stop_token stop) {
        auto outcome = std::make_shared<Outcome>(readDocument(file));
        if (!stop.stop_requested()) {
            QMetaObject::invokeMethod(
                this, [this, generation, outcome] { handOver(generation, std::move(*outcome)); },
                Qt::QueuedConnection);
        }
        finished->store(true);
    });
    m_workers.push_back({std::move(finished), std::move(thread)});
    setFile(std::move(file));
}

void SavedScanReader::cancel() {
    ++m_generation;
    stopWorkers();
    setFile(std::nullopt);
}

void SavedScanReader::stopWorkers() {
    for (auto& worker : m_workers) {
        worker.thread.request_stop();
    }
}

void SavedScanReader::handOver(std::uint64_t generation, Outcome outcome) {
    joinFinishedWorkers();
    if (generation != m_generation || !m_file) {
        return;
    }
    const auto file = *m_file;
    setFile(std::nullopt);
    m_done(file, std::move(outcome));
}

void SavedScanReader::setFile(std::optional<std::filesystem::path> file) {
    if (file == m_file) {
        return;
    }
    m_file = std::move(file);
    emit fileChanged();
}

void SavedScanReader::joinFinishedWorkers() {
    std::erase_if(m_workers, [](const Worker& worker) { return worker.finished->load(); });
}

} // namespace quarry
