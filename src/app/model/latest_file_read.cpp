#include "app/model/latest_file_read.h"

#include <algorithm>

namespace quarry {

LatestFileRead::LatestFileRead(QObject* parent) : QObject(parent) {}

LatestFileRead::~LatestFileRead() {
    stopWorkers();
    // The workers' threads join here, before QObject drops the landings they posted.
    m_workers.clear();
}

void LatestFileRead::start(std::filesystem::path file, Work work) {
    stopWorkers();
    joinFinishedWorkers();
    const std::uint64_t generation = ++m_generation;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([this, generation, work = std::move(work), finished](std::stop_token stop) {
        Landing landing = work(stop);
        if (!stop.stop_requested()) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, landing = std::move(landing)] { land(generation, landing); },
                Qt::QueuedConnection);
        }
        // A dropped outcome is freed here, on the worker, not on the window's thread.
        landing = nullptr;
        finished->store(true);
    });
    m_workers.push_back({std::move(finished), std::move(thread)});
    setFile(std::move(file));
}

void LatestFileRead::cancel() {
    ++m_generation;
    stopWorkers();
    setFile(std::nullopt);
}

void LatestFileRead::stopWorkers() {
    for (auto& worker : m_workers) {
        worker.thread.request_stop();
    }
}

void LatestFileRead::land(std::uint64_t generation, const Landing& landing) {
    joinFinishedWorkers();
    if (generation != m_generation || !m_file) {
        return;
    }
    setFile(std::nullopt);
    landing();
}

void LatestFileRead::setFile(std::optional<std::filesystem::path> file) {
    if (file == m_file) {
        return;
    }
    m_file = std::move(file);
    emit fileChanged();
}

void LatestFileRead::joinFinishedWorkers() {
    std::erase_if(m_workers, [](const Worker& worker) { return worker.finished->load(); });
}

} // namespace quarry
