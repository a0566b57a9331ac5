// What the device list costs at the scan limit (65,536 hosts): one keystroke in the search
// field (filter, then sort of what is left, then the copies the list is read as) and one change
// of sort column. Each figure is the median of repeated runs; the aim is under 50 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>
#include <clocale>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/model/list/host_filter.h"
#include "app/model/list/host_sort_order.h"
#include "app/model/list/sort_choice.h"
#include "core/model/host.h"

namespace {

using namespace quarry;

constexpr int kHosts = 65'536;

std::string hex2(int value) {
    static constexpr char digits[] = "0123456789abcdef";
    return {digits[(value >> 4) & 15], digits[value & 15]};
}

// A /16 as a busy network would look: most hosts named, most with a vendor, a few with labels,
// ports and services, some silent.
const std::vector<Host>& fullList() {
    static const std::vector<Host> hosts = [] {
        static constexpr std::array vendors = {"Apple",   "Samsung", "Raspberry Pi",    "Netgear",
                                               "Brother", "Sonos",   "Intel Corporate", "HP"};
        std::vector<Host> list;
        list.reserve(kHosts);
        for (int i = 0; i < kHosts; ++i) {
            Host host;
            host.ip = "10.20." + std::to_string(i >> 8) + '.' + std::to_string(i & 255);
            if (i % 5 != 0) {
                host.hostname = "Host-" + std::to_string(i % 9973) + ".corp.example";
            }
            if (i % 7 != 0) {
                host.mac = "3c:22:" + hex2(i >> 16) + ':' + hex2(i >> 8) + ':' + hex2(i) + ":01";
                host.vendor = vendors[i % vendors.size()];
            }
            if (i % 3 != 0) {
                host.rttMs = 0.2 + (i % 500) * 0.37;
            }
            if (i % 11 == 0) {
                host.openPorts = {22, 80, 443};
                host.serviceTitle = "Printer admin page " + std::to_string(i);
            }
            if (i % 13 == 0) {
                host.services = {"Imprimante", "AirPlay"};
            }
            host.status = i % 17 == 0 ? Host::Status::dead : Host::Status::alive;
            list.push_back(std::move(host));
        }
        return list;
    }();
    return hosts;
}

const LabelTable& labels() {
    static const LabelTable table = [] {
        LabelTable t;
        for (int i = 1; i < kHosts; i += 97) {
            t["10.20." + std::to_string(i >> 8) + '.' + std::to_string(i & 255)] =
                "Kitchen " + std::to_string(i);
        }
        return t;
    }();
    return table;
}

// Filter, sort and copy, as the list is read after each change.
std::vector<Host> visibleHosts(HostSorter& sorter, const HostFilter& filter,
                               const SortOrder& order) {
    const auto& hosts = fullList();
    auto positions = filter.select(hosts, labels());
    sorter.sort(hosts, positions, order);
    std::vector<Host> visible;
    visible.reserve(positions.size());
    for (const std::size_t position : positions) {
        visible.push_back(hosts[position]);
    }
    return visible;
}

// The list's sorter has already sorted these hosts for the previous keystroke.
void searchKeystroke(benchmark::State& state, const char* query, SortKey key) {
    HostFilter filter;
    const SortOrder order = SortChoice{key, true}.order();
    HostSorter sorter;
    visibleHosts(sorter, filter, order);
    filter.searchQuery = query;
    for (auto _ : state) {
        const auto visible = visibleHosts(sorter, filter, order);
        state.counters["shown"] = static_cast<double>(visible.size());
        benchmark::DoNotOptimize(visible.data());
    }
}

// A column not sorted before: every text is collated afresh.
void sortKeyChange(benchmark::State& state, SortKey key) {
    const HostFilter filter;
    const SortOrder order = SortChoice{key, true}.order();
    for (auto _ : state) {
        auto sorter = std::make_unique<HostSorter>();
        const auto visible = visibleHosts(*sorter, filter, order);
        state.counters["shown"] = static_cast<double>(visible.size());
        benchmark::DoNotOptimize(visible.data());
        state.PauseTiming(); // the list keeps its sorter: its teardown is no part of a click
        sorter.reset();
        state.ResumeTiming();
    }
}

// A column not sorted before, with each host's keys made when it arrived, as the controller
// keeps them: what a first header click costs in the window.
void sortKeyChangeKeysKept(benchmark::State& state, SortKey key) {
    const HostFilter filter;
    const SortOrder order = SortChoice{key, true}.order();
    const auto& hosts = fullList();
    for (auto _ : state) {
        state.PauseTiming();
        auto sorter = std::make_unique<HostSorter>();
        sorter->assignAll(hosts);
        auto positions = filter.select(hosts, labels());
        state.ResumeTiming();
        sorter->sort(hosts, positions, order);
        benchmark::DoNotOptimize(positions.data());
        state.PauseTiming();
        sorter.reset();
        state.ResumeTiming();
    }
}

// The same for the table, which reads positions into the list and copies no host.
void sortKeyChangePositions(benchmark::State& state, SortKey key) {
    const HostFilter filter;
    const SortOrder order = SortChoice{key, true}.order();
    const auto& hosts = fullList();
    for (auto _ : state) {
        auto sorter = std::make_unique<HostSorter>();
        auto positions = filter.select(hosts, labels());
        sorter->sort(hosts, positions, order);
        benchmark::DoNotOptimize(positions.data());
        state.PauseTiming();
        sorter.reset();
        state.ResumeTiming();
    }
}

// "Remove from List" on one host: the list is replaced by the others and their keys made
// again, by the list's own sorter (which has collated every text before) or by a new one.
void removeOneHost(benchmark::State& state, bool keepSorter) {
    const HostFilter filter;
    const SortOrder order = SortChoice{SortKey::name, true}.order();
    const auto& hosts = fullList();
    const std::vector<Host> kept(hosts.begin() + 1, hosts.end());
    for (auto _ : state) {
        state.PauseTiming();
        auto sorter = std::make_unique<HostSorter>();
        sorter->assignAll(hosts);
        auto positions = filter.select(hosts, labels());
        sorter->sort(hosts, positions, order);
        state.ResumeTiming();
        if (keepSorter) {
            sorter->assignAll(kept);
        } else {
            HostSorter fresh;
            fresh.assignAll(kept);
            benchmark::DoNotOptimize(&fresh);
        }
        state.PauseTiming();
        sorter.reset();
        state.ResumeTiming();
    }
}

void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
}

// A first letter matches almost every host; a word further in matches few.
BENCHMARK_CAPTURE(searchKeystroke, broad_by_address, "1", SortKey::ip)->Apply(configure);
BENCHMARK_CAPTURE(searchKeystroke, broad_by_name, "1", SortKey::name)->Apply(configure);
BENCHMARK_CAPTURE(searchKeystroke, narrow_by_name, "kitchen", SortKey::name)->Apply(configure);
BENCHMARK_CAPTURE(searchKeystroke, no_match, "zzzz", SortKey::name)->Apply(configure);
BENCHMARK_CAPTURE(searchKeystroke, broad_by_mac, "1", SortKey::mac)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChange, ip, SortKey::ip)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChange, name, SortKey::name)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChange, vendor, SortKey::vendor)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChange, mac, SortKey::mac)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChange, ports, SortKey::ports)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChange, latency, SortKey::latency)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChangeKeysKept, name, SortKey::name)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChangeKeysKept, mac, SortKey::mac)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChangePositions, name, SortKey::name)->Apply(configure);
BENCHMARK_CAPTURE(sortKeyChangePositions, mac, SortKey::mac)->Apply(configure);

BENCHMARK_CAPTURE(removeOneHost, sorter_kept, true)->Apply(configure);
BENCHMARK_CAPTURE(removeOneHost, new_sorter, false)->Apply(configure);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
