#pragma once

#include "app/platform/scan_operations.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quarry::testing {

// A scan operation whose events the test hands over one by one. Each run is a real ScanStream
// with a thread of its own, but the test pushes from its own thread, so a push wakes the
// controller at once and the test decides exactly what has arrived.
class ScriptedScan {
public:
    struct Call {
        std::vector<std::string> addresses;
        ScanProfile profile;
    };

    // With `honourStop` false, a run keeps accepting events after a stop request until the
    // test ends it, like an engine that has not reached its next checkpoint yet.
    explicit ScriptedScan(bool honourStop = true);

    ScanOperations::Scan operation();

    // Into the latest run; dropped when that run's body has ended.
    void push(ScanEvent event);
    void push(const std::vector<ScanEvent>& events);
    // Ends the latest run's stream.
    void finish();
    // The same for the run of the given call (0 for the first).
    void pushTo(std::size_t run, ScanEvent event);
    void finishRun(std::size_t run);

    std::vector<Call> calls() const;
    // Runs whose thread is still inside its body.
    int liveRuns() const;
    // The kernel's id of the thread of the given run (0 for the first).
    pid_t threadOf(std::size_t run) const;

private:
    struct Run;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace quarry::testing
