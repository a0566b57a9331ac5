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
    // A run that records no call: the stream of another operation (a stage of a port pass).
    ScanStream stream();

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

    // Whether the given run's body has ended: finished by the test or, when it honours stops,
    // stopped by its consumer.
    bool runEnded(std::size_t run) const;

private:
    struct Run;
    struct Shared;
    static ScanStream open(const std::shared_ptr<Shared>& shared);
    std::shared_ptr<Shared> m_shared;
};

// A stream that sends nothing and ends only when its consumer cancels it.
ScanStream silentStream();

} // namespace quarry::testing
