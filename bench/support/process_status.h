// What the kernel says of this process's memory, for the benchmarks' figures.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A line of /proc/self/status in MiB, such as "VmRSS" (resident now) or "VmHWM" (its peak). A
// bench that cannot read it ends, rather than print a figure from nothing.
inline double statusMiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
        }
    }
    std::fprintf(stderr, "no %s in /proc/self/status\n", key.c_str());
    std::exit(1);
}

} // namespace bench
