#include "app/model/files/latest_file_work.h"

#include "app/platform/disposal.h"

#include <utility>

namespace quarry {

LatestFileWork::LatestFileWork(QObject* parent) : QObject(parent) {}

LatestFileWork::~LatestFileWork() {
    // The workers join here, before QObject drops the landings they posted.
    m_worker.request_stop();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void LatestFileWork::start(std::filesystem::path file, Work work) {
    ++m_generation;
    supersede(std::move(work));
    setFile(std::move(file));
}

void LatestFileWork::cancel() {
    ++m_generation;
    if (m_job) {
        supersede(nullptr);
    }
    setFile(std::nullopt);
}

bool LatestFileWork::idle() const {
    return !m_job || m_job->ended.load();
}

void LatestFileWork::supersede(Work work) {
    m_worker.request_stop();
    auto job = std::make_shared<Job>();
    m_worker = std::jthread([this, generation = m_generation, work = std::move(work), job,
                             previous = std::move(m_worker),
                             overtaken = std::move(m_job)](std::stop_token stop) mutable {
        // The overtaken job ends and gives its memory back before this one takes any.
        endOvertaken(std::move(previous), overtaken);
        if (work && !stop.stop_requested()) {
            keep(*job, work(stop), stop, generation);
        }
        job->ended.store(true);
    });
    m_job = std::move(job);
}

void LatestFileWork::endOvertaken(std::jthread worker, const std::shared_ptr<Job>& overtaken) {
    if (worker.joinable()) {
        worker.join();
    }
    if (!overtaken) {
        return;
    }
    // What it made and did not land is freed here, on a worker, not on the window's thread.
    Landing dropped = take(*overtaken);
    if (dropped) {
        dropped = nullptr;
        Disposal::giveBackHere();
    }
}

void LatestFileWork::keep(Job& job, Landing landing, const std::stop_token& stop,
                          std::uint64_t generation) {
    if (stop.stop_requested()) {
        landing = nullptr;
        Disposal::giveBackHere();
        return;
    }
    {
        const std::lock_guard lock(job.mutex);
        job.landing = std::move(landing);
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { land(generation); }, Qt::QueuedConnection);
}

void LatestFileWork::land(std::uint64_t generation) {
    if (generation != m_generation || !m_file) {
        return;
    }
    Landing landing = take(*m_job);
    if (!landing) {
        return;
    }
    setFile(std::nullopt);
    landing();
    landing = nullptr;
    // Some of what the landing replaced was freed on this thread. Giving pages back walks the
    // whole heap, hundreds of milliseconds after a million hosts: a worker does it.
    Disposal::background().giveBack();
}

LatestFileWork::Landing LatestFileWork::take(Job& job) {
    const std::lock_guard lock(job.mutex);
    return std::exchange(job.landing, nullptr);
}

void LatestFileWork::setFile(std::optional<std::filesystem::path> file) {
    if (file == m_file) {
        return;
    }
    m_file = std::move(file);
    emit fileChanged();
}

} // namespace quarry
