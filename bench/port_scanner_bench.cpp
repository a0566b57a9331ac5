// Port scanner: one lab host x 1,000 ports, wall time against the bound that the window of 64
// connects and the 800 ms time-out set. Needs the network lab (bench/port_scan_lab.sh runs it
// there); elsewhere it reports an error instead of scanning anything.
//
//   ports   10.77.1.26: 4 open, 900-999 dropped, the rest refuse at once
//   drop    10.77.1.29: every port dropped, so every connect waits out its time-out

#include "core/async/stop_bridge.h"
#include "core/probes/port_scanner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTimeoutMs = 800;
constexpr int kPorts = 1000;

bool inLab() {
    // The lab scanner's address lives on its eth0 only inside the scanner namespace.
    std::ifstream routes("/proc/net/fib_trie");
    std::string line;
    while (std::getline(routes, line)) {
        if (line.find("10.77.1.10") != std::string::npos) {
            return true;
        }
    }
    return false;
}

void scan(benchmark::State& state, const char* host, int droppedPorts) {
    if (!inLab()) {
        state.SkipWithError("not inside the lab's scanner namespace (bench/port_scan_lab.sh)");
        return;
    }
    std::vector<int> ports;
    for (int port = 1; port <= kPorts; ++port) {
        ports.push_back(port);
    }
    std::size_t open = 0;
    for (auto _ : state) {
        open = quarry::async::runSync(quarry::PortScanner::probe(host, ports, kTimeoutMs)).size();
    }
    // Dropped connects hold a window slot for the whole time-out; refused ones end at once.
    const double rounds = std::ceil(double(droppedPorts) / quarry::PortScanner::perHostConcurrency);
    state.counters["open"] = double(open);
    state.counters["bound_s"] = rounds * kTimeoutMs / 1000.0;
}

void mostlyRefused(benchmark::State& state) {
    scan(state, "10.77.1.26", 100);
}
void allDropped(benchmark::State& state) {
    scan(state, "10.77.1.29", kPorts);
}

BENCHMARK(mostlyRefused)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(allDropped)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
