// Vendor registry: load time of the full generated vendors.json, and the cost of one resolve.
// Targets: load < 100 ms, resolve < 1 us.

#include "core/probes/oui_lookup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void loadFullRegistry(benchmark::State& state) {
    const auto candidates = quarry::OUILookup::candidatePaths();
    for (auto _ : state) {
        auto registry = quarry::OUILookup::load(candidates);
        if (!registry.isAvailable()) {
            state.SkipWithError("vendors.json not found");
            return;
        }
        benchmark::DoNotOptimize(registry);
    }
    state.SetLabel(std::to_string(quarry::OUILookup::load(candidates).entryCount()) + " entries");
}
BENCHMARK(loadFullRegistry)->Unit(benchmark::kMillisecond)->MinTime(2);

void resolveOne(benchmark::State& state) {
    const auto registry = quarry::OUILookup::load(quarry::OUILookup::candidatePaths());
    // MA-S hit, MA-M hit, MA-L hit, miss, and an address of another kind.
    const std::vector<std::string> macs{"70:b3:d5:f2:f0:01", "74:1a:e0:90:00:01",
                                        "b8:27:eb:12:34:56", "00:11:22:33:44:55",
                                        "2a:91:f0:5e:66:c3"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.resolve(macs[i++ % macs.size()]));
    }
}
BENCHMARK(resolveOne)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
