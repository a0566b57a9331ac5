#include "scripted_scan.h"

#include <unistd.h>

namespace quarry::testing {

struct ScriptedScan::Run {
    ScanEventQueue* queue = nullptr; // set while the body runs
    pid_t threadId = 0;
    bool ended = false;
};

struct ScriptedScan::Shared {
    mutable std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<Call> calls;
    std::vector<std::shared_ptr<Run>> runs;
    bool honourStop = true;
};

ScriptedScan::ScriptedScan(bool honourStop) : m_shared(std::make_shared<Shared>()) {
    m_shared->honourStop = honourStop;
}

ScanOperations::Scan ScriptedScan::operation() {
    return [shared = m_shared](std::vector<std::string> addresses, ScanProfile profile) {
        {
            std::lock_guard lock(shared->mutex);
            shared->calls.push_back({std::move(addresses), profile});
        }
        return open(shared);
    };
}

ScanStream ScriptedScan::stream() {
    return open(m_shared);
}

ScanStream ScriptedScan::open(const std::shared_ptr<Shared>& shared) {
    auto run = std::make_shared<Run>();
    {
        std::lock_guard lock(shared->mutex);
        shared->runs.push_back(run);
    }
    ScanStream stream([shared, run](std::stop_token stop, ScanEventQueue& queue) {
        std::unique_lock lock(shared->mutex);
        run->queue = &queue;
        run->threadId = ::gettid();
        shared->changed.notify_all();
        // The stop-aware wait wakes on a stop request without a callback of ours: a callback
        // that took this mutex deadlocked whenever its thread held the mutex already, or when
        // it was unregistered under the mutex while a stop request was running it.
        const auto ended = [&] { return run->ended; };
        if (shared->honourStop) {
            shared->changed.wait(lock, stop, ended);
        } else {
            shared->changed.wait(lock, ended);
        }
        run->queue = nullptr;
        run->ended = true;
    });
    // Wait until the body holds the queue, so that the test's first push finds it.
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return run->queue != nullptr || run->ended; });
    return stream;
}

void ScriptedScan::push(ScanEvent event) {
    std::size_t runs = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        runs = m_shared->runs.size();
    }
    if (runs > 0) {
        pushTo(runs - 1, std::move(event));
    }
}

void ScriptedScan::pushTo(std::size_t run, ScanEvent event) {
    std::lock_guard lock(m_shared->mutex);
    if (run < m_shared->runs.size() && m_shared->runs[run]->queue) {
        m_shared->runs[run]->queue->push(std::move(event));
    }
}

void ScriptedScan::push(const std::vector<ScanEvent>& events) {
    for (const auto& event : events) {
        push(event);
    }
}

void ScriptedScan::finish() {
    std::size_t runs = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        runs = m_shared->runs.size();
    }
    if (runs > 0) {
        finishRun(runs - 1);
    }
}

void ScriptedScan::finishRun(std::size_t index) {
    std::lock_guard lock(m_shared->mutex);
    if (index >= m_shared->runs.size()) {
        return;
    }
    auto& run = *m_shared->runs[index];
    if (run.queue) {
        run.queue->finish();
    }
    run.ended = true;
    m_shared->changed.notify_all();
}

std::vector<ScriptedScan::Call> ScriptedScan::calls() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->calls;
}

pid_t ScriptedScan::threadOf(std::size_t run) const {
    std::lock_guard lock(m_shared->mutex);
    return run < m_shared->runs.size() ? m_shared->runs[run]->threadId : 0;
}

bool ScriptedScan::runEnded(std::size_t run) const {
    std::lock_guard lock(m_shared->mutex);
    return run < m_shared->runs.size() && m_shared->runs[run]->ended;
}

int ScriptedScan::liveRuns() const {
    std::lock_guard lock(m_shared->mutex);
    int live = 0;
    for (const auto& run : m_shared->runs) {
        live += run->queue != nullptr;
    }
    return live;
}

ScanStream silentStream() {
    return ScanStream([](std::stop_token stop, ScanEventQueue&) {
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
    });
}

} // namespace quarry::testing
