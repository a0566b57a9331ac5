#pragma once

#include "core/discovery/scan_event_queue.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace quarry {

// The consumer's end of one scan run: the events in order, `done` last.
//
// The run executes on a thread of its own. cancel() asks it to stop: it ends at its next
// checkpoint with `done`, and starts no new network work. Destroying the stream cancels the
// run, drops whatever it still emits and waits for its thread, so no thread or socket of the
// run outlives its stream.
class ScanStream {
public:
    using Body = std::function<void(std::stop_token, ScanEventQueue&)>;

    // Starts `body` on a new thread; the body must push `done` and finish the queue.
    explicit ScanStream(Body body);
    ScanStream(ScanStream&&) noexcept = default;
    ScanStream& operator=(ScanStream&& other) noexcept;
    ScanStream(const ScanStream&) = delete;
    ScanStream& operator=(const ScanStream&) = delete;
    ~ScanStream();

    // Blocks until the next event; nothing after `done` has been read.
    std::optional<ScanEvent> next();
    // Every event waiting now, without blocking.
    std::vector<ScanEvent> takeAvailable();
    // At most `limit` of them (see ScanEventQueue::takeAvailable).
    std::vector<ScanEvent> takeAvailable(std::size_t limit);
    // `done` has been read (or the stream was cancelled and drained).
    bool atEnd() const;
    // Runs on the producing thread whenever events arrive in an empty queue (see
    // ScanEventQueue); the application posts a queued call from it and drains there.
    void setWakeUp(std::function<void()> wakeUp);
    void cancel();

private:
    void close();

    std::shared_ptr<ScanEventQueue> m_queue;
    std::jthread m_thread;
};

} // namespace quarry
