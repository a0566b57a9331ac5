#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace quarry {

// Jobs on a file (a read, a save, an export) on worker threads, so the window keeps drawing
// while a large one is read or written. Only the latest job lands, on the owner's thread: a
// newer job or cancel() asks the older one's work to stop (its stop token) and drops what it
// made, however far it got. One job holds memory at a time: a newer job starts its work only
// once the older one has ended and what it made, unless it landed, has been freed and handed
// back to the system. Destroying this stops and joins its workers; nothing lands after that.
class LatestFileWork : public QObject {
    Q_OBJECT

public:
    // What a job does on the owner's thread once it is done, if it is still the latest.
    using Landing = std::function<void()>;
    // Runs on a worker; it should check the token often and give up early when asked.
    using Work = std::function<Landing(std::stop_token stop)>;

    explicit LatestFileWork(QObject* parent = nullptr);
    ~LatestFileWork() override;

    void start(std::filesystem::path file, Work work);
    void cancel();
    // The file whose job is still to land.
    const std::optional<std::filesystem::path>& file() const { return m_file; }
    // No worker is left running: the latest job's outcome, if it has one, waits to land or
    // has landed, and every older job has ended and freed its memory.
    bool idle() const;

signals:
    void fileChanged();

private:
    // What one job made, kept off the event queue so that the next job frees it on its own
    // worker when this one was overtaken.
    struct Job {
        std::mutex mutex;
        Landing landing;
        std::atomic<bool> ended = false;
    };

    // Stops the latest job and starts a worker that waits for it to end and frees what it
    // made, then runs `work`, if any.
    void supersede(Work work);
    // On the worker: keeps what the job made for land(), unless the job was overtaken.
    void keep(Job& job, Landing landing, const std::stop_token& stop, std::uint64_t generation);
    void land(std::uint64_t generation);
    void setFile(std::optional<std::filesystem::path> file);
    static void endOvertaken(std::jthread worker, const std::shared_ptr<Job>& overtaken);
    static Landing take(Job& job);

    std::uint64_t m_generation = 0;
    std::optional<std::filesystem::path> m_file;
    // The latest job; its worker joins the one before it.
    std::jthread m_worker;
    std::shared_ptr<Job> m_job;
};

} // namespace quarry
