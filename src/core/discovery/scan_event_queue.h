#pragma once

#include "core/model/scan_event.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace quarry {

// The buffer between a scan run and its consumer: unbounded (no producer ever waits), ordered
// by the calls to push(), fed from any thread (the run, the pinger's receive thread).
//
// The consumer either blocks in pop() or is woken: the wake-up callback runs on the producing
// thread each time an event lands in an empty queue, and the consumer then takes everything
// with takeAvailable(). A consumer woken this way must drain the queue each time, or it will
// not be woken again.
class ScanEventQueue {
public:
    // False when the consumer has gone or the run has finished: the event is dropped.
    bool push(ScanEvent event);
    // Closes the producer end; the consumer reads what is left, then sees the end.
    void finish();
    // The consumer is gone: drops what is queued and every later event.
    void abandon();

    // Blocks until an event is there; nothing once the run has finished and all is read.
    std::optional<ScanEvent> pop();
    std::vector<ScanEvent> takeAvailable();
    // At most `limit` of them, oldest first: a consumer on a window's thread takes a batch it
    // can handle within one frame. It must come back for the rest by itself: events left in
    // the queue do not wake it again.
    std::vector<ScanEvent> takeAvailable(std::size_t limit);
    // The run has finished and every event has been read.
    bool atEnd() const;
    // Called at once when events are already waiting.
    void setWakeUp(std::function<void()> wakeUp);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<ScanEvent> m_events;
    std::function<void()> m_wakeUp;
    bool m_finished = false;
    bool m_abandoned = false;
};

} // namespace quarry
