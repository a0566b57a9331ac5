// Exports and saved scans of the largest scan the program allows: 65,536 hosts. Each format
// must render in well under a second. Run by hand: build/bench/export_bench
#include "core/model/host.h"
#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"
#include "core/report/export_service.h"
#include "core/report/snapshot_io.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace quarry;

// A /16 where every host answered, with the fields a deep scan fills in for real devices.
const std::vector<Host>& bigScan() {
    static const std::vector<Host> hosts = [] {
        std::vector<Host> out;
        out.reserve(65536);
        for (int i = 0; i < 65536; ++i) {
            Host h;
            h.ip = "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
            h.hostname = "host-" + std::to_string(i) + ".lab.example";
            h.mac = "f0:18:98:00:" + std::string(i % 2 ? "0a" : "1b") + ":" +
                    std::string(i % 3 ? "2c" : "3d");
            h.vendorStatus = VendorStatus::matched;
            h.vendor = i % 5 ? "Acme Networks, Inc." : "Synology Incorporated";
            h.rttMs = 0.25 + (i % 100) * 0.37;
            h.ttl = i % 2 ? 64 : 128;
            if (i % 4 == 0) {
                h.netbiosName = "HOST" + std::to_string(i);
                h.workgroup = "WORKGROUP";
            }
            h.openPorts = {22, 80, 443};
            if (i % 7 == 0)
                h.openPorts = {22, 80, 139, 443, 445, 3389, 5000, 8080, 9100};
            h.serviceTitle = "Dashboard \"" + std::to_string(i) + "\", admin";
            h.services = {"SSH", "Workstation"};
            h.role = i == 1 ? std::optional(Host::Role::gateway) : std::nullopt;
            out.push_back(std::move(h));
        }
        return out;
    }();
    return hosts;
}

const std::vector<ExportService::Row>& bigRows() {
    static const std::vector<ExportService::Row> rows = ExportService::rows(bigScan());
    return rows;
}

void setEnglish() {
    static MemoryPreferencesStore store;
    Localization::set(AppLanguage::en, store, false);
}

void BM_Rows(benchmark::State& state) {
    setEnglish();
    bigScan();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportService::rows(bigScan()));
}

void BM_Csv(benchmark::State& state) {
    bigRows();
    for (auto _ : state) {
        std::string text = ExportService::csv(bigRows());
        state.counters["bytes"] = static_cast<double>(text.size());
        benchmark::DoNotOptimize(text);
    }
}

void BM_Json(benchmark::State& state) {
    bigRows();
    for (auto _ : state) {
        auto text = ExportService::json(bigRows());
        state.counters["bytes"] = static_cast<double>(text->size());
        benchmark::DoNotOptimize(text);
    }
}

void BM_IpPortList(benchmark::State& state) {
    bigRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportService::ipPortList(bigRows()));
}

void BM_TextReport(benchmark::State& state) {
    setEnglish();
    auto now = std::chrono::system_clock::now();
    bigRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ExportService::textReport(bigRows(), "10.1.0.0/16", 65536, 65536, now));
}

ScanSnapshot bigSnapshot() {
    ScanSnapshot s;
    s.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    s.rangeInput = "10.1.0.0/16";
    for (const Host& h : bigScan())
        s.hosts.emplace_back(h);
    for (int i = 0; i < 65536; i += 16)
        s.labels.emplace(bigScan()[i].ip, "Label " + std::to_string(i));
    return s;
}

void BM_SnapshotEncode(benchmark::State& state) {
    static const ScanSnapshot snapshot = bigSnapshot();
    for (auto _ : state) {
        auto bytes = SnapshotIO::encode(snapshot);
        state.counters["bytes"] = static_cast<double>(bytes->size());
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_SnapshotDecode(benchmark::State& state) {
    static const std::string bytes = SnapshotIO::encode(bigSnapshot()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(SnapshotIO::decode(bytes));
}

// Documents a stranger may send. Each is refused; "peakRssMB" is the process's peak resident
// memory after the run, to be read against the document's size (run each one alone with
// --benchmark_filter to see its own peak).
std::string wrapped(const std::string& hosts, const std::string& extra) {
    return R"({"version":1,"createdAt":"2026-10-14T17:46:40Z","rangeInput":"","labels":{},)" +
           extra + R"("hosts":)" + hosts + "}";
}

std::string repeatedList(const char* item, std::size_t bytes) {
    std::string list = "[";
    list.reserve(bytes + 2);
    while (list.size() < bytes) {
        list += item;
        list += ',';
    }
    list.back() = ']';
    return list;
}

void decodeHostile(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        auto result = SnapshotIO::decode(bytes);
        state.counters["refused"] = result ? 0 : 1;
        benchmark::DoNotOptimize(result);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["documentMB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["peakRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

// 48 MiB of empty objects under a key the format ignores.
void BM_SnapshotDecodeIgnoredEmptyObjects(benchmark::State& state) {
    static const std::string bytes =
        wrapped("[]", "\"extra\":" + repeatedList("{}", 48u << 20) + ",");
    decodeHostile(state, bytes);
}

// 10 MB of "hosts":[1,1,1,...]: the first entry fails.
void BM_SnapshotDecodeJunkHosts(benchmark::State& state) {
    static const std::string bytes = wrapped(repeatedList("1", 10'000'000), "");
    decodeHostile(state, bytes);
}

BENCHMARK(BM_Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IpPortList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotDecodeIgnoredEmptyObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotDecodeJunkHosts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
