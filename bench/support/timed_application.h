// What the benchmarks of the main thread measure: every event it handles is timed, which gives
// its total busy time and its longest single stall (the window cannot paint during one).
#pragma once

#include "app/platform/freed_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Lets the event loop run for `duration`: what the window does meanwhile goes on.
inline void pause(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds an action takes, with the events it posted handled.
template <typename Action> double timed(Action&& action) {
    const auto begin = Clock::now();
    action();
    QCoreApplication::processEvents();
    return milliseconds(Clock::now() - begin);
}

// The process's peak resident memory, from the kernel.
inline double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The process's resident memory now, from the kernel.
inline double residentMiB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// `Application` is QCoreApplication or QApplication.
template <typename Application> class TimedApplication : public Application {
public:
    // The program's own allocator policy, set as its start-up sets it, so that figures of
    // memory are the program's.
    template <typename... Arguments>
    explicit TimedApplication(Arguments&&... arguments)
        : Application(std::forward<Arguments>(arguments)...) {
        quarry::FreedMemory::giveLargeBlocksBackAtOnce();
    }

    bool notify(QObject* receiver, QEvent* event) override {
        const auto begin = Clock::now();
        const bool result = Application::notify(receiver, event);
        const auto spent = Clock::now() - begin;
        busy += spent;
        longest = std::max(longest, spent);
        ++events;
        if (recordSpans) {
            spans.push_back(spent);
        }
        return result;
    }

    // The time under which `fraction` of the recorded events were handled.
    Clock::duration percentile(double fraction) {
        if (spans.empty()) {
            return {};
        }
        const auto at = spans.begin() + static_cast<long>(fraction * double(spans.size() - 1));
        std::nth_element(spans.begin(), at, spans.end());
        return *at;
    }

    void reset() {
        busy = {};
        longest = {};
        events = 0;
        spans.clear();
    }

    Clock::duration busy{};
    Clock::duration longest{};
    long events = 0;
    bool recordSpans = false;
    std::vector<Clock::duration> spans;
};

} // namespace bench
