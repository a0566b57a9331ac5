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

// Work on a file (a read, a save, an export) on worker threads, so the window keeps drawing
// while a large one is read or written; each piece of work is called a read below. Only the
// latest read lands, on the reader's own thread: a newer read or cancel() asks the older one's
// work to stop (its stop token) and drops what it found, however far it got. One read holds
// memory at a time: a newer read starts its work only once the older one has ended and what it
// found, unless it landed, has been freed and handed back to the system. Destroying the reader
// stops and joins its workers; nothing lands after that.
class LatestFileWork : public QObject {
    Q_OBJECT

public:
    // What a read does on the reader's thread once it is done, if it is still the latest.
    using Landing = std::function<void()>;
    // Runs on a worker; it should check the token often and give up early when asked.
    using Work = std::function<Landing(std::stop_token stop)>;

    explicit LatestFileWork(QObject* parent = nullptr);
    ~LatestFileWork() override;

    void start(std::filesystem::path file, Work work);
    void cancel();
    // The file whose read is still to land.
    const std::optional<std::filesystem::path>& file() const { return m_file; }
    // No worker is left running: the latest read's outcome, if it has one, waits to land or
    // has landed, and every older read has ended and freed its memory.
    bool idle() const;

signals:
    void fileChanged();

private:
    // One read's worker and what it found, kept off the event queue so that the next read frees
    // it on its own worker when this one was overtaken.
    struct Read {
        std::mutex mutex;
        Landing landing;
        std::atomic<bool> ended = false;
    };

    // Stops the latest read and starts a worker that waits for it to end and frees what it
    // found, then runs `work`, if any.
    void supersede(Work work);
    // On the worker: keeps what the read found for land(), unless the read was overtaken.
    void keep(Read& read, Landing landing, const std::stop_token& stop, std::uint64_t generation);
    void land(std::uint64_t generation);
    void setFile(std::optional<std::filesystem::path> file);
    static void endOvertaken(std::jthread worker, const std::shared_ptr<Read>& overtaken);
    static Landing take(Read& read);

    std::uint64_t m_generation = 0;
    std::optional<std::filesystem::path> m_file;
    // The latest read; its worker joins the one before it.
    std::jthread m_worker;
    std::shared_ptr<Read> m_read;
};

} // namespace quarry
