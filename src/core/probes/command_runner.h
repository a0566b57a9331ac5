#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quarry {

// One run of a system tool whose standard output is wanted (standard input and error go to
// /dev/null). The run is bounded by a time-out and can be stopped from any thread; either stops
// the tool with SIGKILL and records a reason. The lock makes the start, the kill and the end of
// the run exclusive: a stop before the start prevents it, a stop during the start waits for it
// and then kills, a stop after the end does nothing. The first reason recorded wins. The tool
// inherits no descriptor beyond its standard input, output and error.
class CommandRunner {
public:
    struct Outcome {
        // Why the run was stopped early (time-out or cancel); the output is then not to be used.
        std::optional<std::string> stopReason;
        // The system's description of why the tool could not be started.
        std::optional<std::string> startError;
        // Exit status, or the number of the signal that ended the tool.
        int status = 0;
        std::string output;
    };

    CommandRunner() = default;
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Runs `executable` (an absolute path; no search, no shell) with `arguments` to its end.
    // `timeoutReason` makes the reason recorded when `timeout` passes, at that moment.
    Outcome run(const std::string& executable, const std::vector<std::string>& arguments,
                std::chrono::milliseconds timeout,
                const std::function<std::string()>& timeoutReason);

    // Stops the run with `reason`; thread-safe.
    void cancel(std::string reason);

private:
    // Reads the tool's output (`output`) into `out` until both the output and the tool have
    // ended, stopping the tool when `timeout` passes; `exitSignal` is the tool's process
    // descriptor, or -1. The tool is left unreaped.
    void collect(pid_t pid, int output, int exitSignal, std::chrono::milliseconds timeout,
                 const std::function<std::string()>& timeoutReason, std::string& out);

    std::mutex m_lock;
    pid_t m_pid = 0;
    bool m_finished = false;
    std::optional<std::string> m_failure;
};

} // namespace quarry
