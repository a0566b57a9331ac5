#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace quarry {

// Reads files on worker threads, so the window keeps drawing while a large one loads. Only the
// latest read lands, on the reader's own thread: a newer read or cancel() asks the older one's
// work to stop (its stop token) and drops what it found, however far it got. Destroying the
// reader stops and joins its workers; nothing lands after that.
class LatestFileRead : public QObject {
    Q_OBJECT

public:
    // What a read does on the reader's thread once it is done, if it is still the latest.
    using Landing = std::function<void()>;
    // Runs on a worker; it should check the token often and give up early when asked.
    using Work = std::function<Landing(std::stop_token stop)>;

    explicit LatestFileRead(QObject* parent = nullptr);
    ~LatestFileRead() override;

    void start(std::filesystem::path file, Work work);
    void cancel();
    // The file whose read is still to land.
    const std::optional<std::filesystem::path>& file() const { return m_file; }

signals:
    void fileChanged();

private:
    struct Worker {
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };

    void land(std::uint64_t generation, const Landing& landing);
    void setFile(std::optional<std::filesystem::path> file);
    void stopWorkers();
    // Joins workers that are done; stopped ones end at their next check.
    void joinFinishedWorkers();

    std::uint64_t m_generation = 0;
    std::optional<std::filesystem::path> m_file;
    std::vector<Worker> m_workers;
};

} // namespace quarry
