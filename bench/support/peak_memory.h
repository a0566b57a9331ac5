// The peak resident memory of a stretch of work, from the kernel: reset() brings the process's
// high-water mark (VmHWM) down to what is resident now (VmRSS), so that peakMiB() afterwards is
// that work's peak, whatever came before it. A bench that cannot reset or read the mark ends
// with exit 1, rather than print a figure from nothing.
//
//   bench::PeakMemory peak;              // reset at once
//   ... the step ...
//   peak.aboveStartMiB()                 // how far the step rose above where it started
#pragma once

#include "app/platform/freed_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

namespace bench {

class PeakMemory {
public:
    PeakMemory() { reset(); }

    // From now on, the peak is what the process holds from here.
    void reset() {
        // "5" resets the peak resident size (Linux 4.0 and later).
        const int file = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
        const bool written = file >= 0 && ::write(file, "5", 1) == 1;
        const int error = errno;
        if (file >= 0) {
            ::close(file);
        }
        if (!written) {
            fail(std::string("cannot reset the peak through /proc/self/clear_refs: ") +
                 std::strerror(error));
        }
        const Status now = read();
        // The mark follows what is resident within what other threads free meanwhile.
        if (now.peakMiB > now.residentMiB + kResetSlackMiB) {
            fail("the kernel kept its peak (" + std::to_string(now.peakMiB) + " MiB over " +
                 std::to_string(now.residentMiB) + " MiB resident) through clear_refs");
        }
        m_startMiB = now.residentMiB;
    }

    // What was resident at the last reset.
    double startMiB() const { return m_startMiB; }
    // The most resident since the last reset, now included.
    double peakMiB() const { return read().peakMiB; }
    double aboveStartMiB() const { return peakMiB() - m_startMiB; }

    static double residentMiB() { return read().residentMiB; }

    // What `make`'s result holds resident, once the allocator's free pages are given back:
    // weightMiB([&] { return hosts; }) weighs one copy of the hosts as the allocator lays it.
    template <typename Make> static double weightMiB(Make&& make) {
        quarry::FreedMemory::giveBack();
        const double before = residentMiB();
        const auto made = std::forward<Make>(make)();
        const double after = residentMiB();
        return after - before;
    }

private:
    static constexpr double kResetSlackMiB = 16;

    struct Status {
        double residentMiB = -1;
        double peakMiB = -1;
    };

    // Both from one reading, so that one cannot have moved between them.
    static Status read() {
        std::ifstream status("/proc/self/status");
        Status found;
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) {
                found.residentMiB = std::stod(line.substr(6)) / 1024.0;
            } else if (line.rfind("VmHWM:", 0) == 0) {
                found.peakMiB = std::stod(line.substr(6)) / 1024.0;
            }
        }
        if (found.residentMiB < 0 || found.peakMiB < 0) {
            fail("/proc/self/status gives no VmRSS or no VmHWM");
        }
        return found;
    }

    [[noreturn]] static void fail(const std::string& why) {
        std::fprintf(stderr, "peak memory: %s\n", why.c_str());
        std::exit(1);
    }

    double m_startMiB = 0;
};

} // namespace bench
