// The whole main window (top bar, sidebar, list area with the device table, inspector, status
// bar and menus) through a /16 scan, on the offscreen platform, no network: the scan operation
// makes its records itself, in the engine's order (discovery, then one dead record per silent
// address, then enrichment of the live ones).
//
//   window_bench                  a /16 where every address answers, then sorts and searches
//   window_bench --three-alive    a /16 where 3 addresses answer and 65,533 are reported dead
//   --bonjour                     with the model's background services on (Bonjour announcing
//                                 16 web services on the first addresses)
//   window_bench --runs N         N all-live /16 scans in a row, the resident memory after each
//                                 (aim: the last within 1.3x of the first); with --keep-freed
//                                 the program's hand-back of freed memory does nothing, to see
//                                 what it saves. MALLOC_ARENA_MAX=N bounds the allocator's arenas.
//   --runs N --engine             the engine's own scan of 127.0.0.0/16 in place of the made-up
//                                 records: every address answers on loopback, and the engine's
//                                 threads allocate as they do in a real scan. Run it in the
//                                 network jail.
//
// Every event the main thread handles is timed: busy time, longest stall and the 99th
// percentile. Aims: no stall over 50 ms at the 99th percentile; first sort by name and every
// search keystroke under 50 ms.
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/views/appearance.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/window/content_view.h"
#include "app/views/window/list_area.h"
#include "app/views/window/main_window.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "support/bench_bonjour.h"
#include "support/sort_key_title.h"
#include "support/timed_application.h"

#include <QApplication>
#include <QTimer>

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::milliseconds;
using bench::timed;
using namespace std::chrono_literals;
using TimedApplication = bench::TimedApplication<QApplication>;

constexpr int kHosts = 65'536;
constexpr std::uint32_t kFirst = 0x0A000000u; // 10.0.0.0
constexpr double kStallAimMs = 50;
constexpr double kSortAimMs = 50;
constexpr double kKeystrokeAimMs = 50;

bool threeAlive = false;
bool keepFreed = false;

bool answers(int i) {
    return !threeAlive || i == 1 || i == 2 || i == 254;
}

std::string address(int i) {
    return quarry::IPv4::string(kFirst + static_cast<std::uint32_t>(i));
}

void produce(std::stop_token stop, quarry::ScanEventQueue& queue) {
    using namespace quarry;
    static const char* const vendors[] = {"Tallowfen Networks", "Orchard Computers",
                                          "Brightline Imaging", "Example Vendor", "Kestrel"};
    queue.push(PhaseEvent{ScanPhase::discovery});
    for (int i = 0; i < kHosts && !stop.stop_requested(); ++i) {
        if (answers(i)) {
            Host host;
            host.ip = address(i);
            host.rttMs = ((i * 2654435761u) >> 8) % 20000 / 100.0;
            host.ttl = 64;
            host.discoveredBy = Host::Discovery::icmp;
            queue.push(HostEvent{std::move(host)});
        }
        if (i % 256 == 255) {
            queue.push(ProgressEvent{i + 1, kHosts});
        }
    }
    for (int i = 0; i < kHosts && !stop.stop_requested(); ++i) {
        if (!answers(i)) {
            Host host;
            host.ip = address(i);
            host.status = Host::Status::dead;
            queue.push(HostEvent{std::move(host)});
        }
    }
    queue.push(PhaseEvent{ScanPhase::enrichment});
    for (int i = 0; i < kHosts && !stop.stop_requested(); ++i) {
        if (!answers(i)) {
            continue;
        }
        const unsigned scrambled = (static_cast<unsigned>(i) * 2654435761u) >> 8;
        Host host;
        host.ip = address(i);
        host.hostname = "host-" + std::to_string(scrambled % 100000) + ".lab";
        host.mac = "02:00:" + std::to_string(10 + i % 89) +
                   ":00:" + std::to_string(10 + (scrambled % 89)) + ":01";
        host.vendor = vendors[scrambled % 5];
        host.vendorStatus = VendorStatus::matched;
        if (i % 7 == 0) {
            host.openPorts = {22, 80};
        }
        queue.push(HostEvent{std::move(host)});
    }
    queue.push(DoneEvent{});
}

} // namespace

// Stands in for the C library's malloc_trim in this benchmark, so --keep-freed can turn the
// program's call into nothing; otherwise it hands over to the library's own.
extern "C" int malloc_trim(size_t pad) noexcept {
    if (keepFreed) {
        return 0;
    }
    using Trim = int (*)(size_t);
    static const auto trim = reinterpret_cast<Trim>(dlsym(RTLD_NEXT, "malloc_trim"));
    return trim ? trim(pad) : 0;
}

namespace {

constexpr double kRunGrowthAim = 1.3;

// Scans the /16 again and again in one window, as a user pressing Scan would.
int repeatedRuns(TimedApplication& app, quarry::ScanController& controller,
                 quarry::DeviceTableModel& table, int runs) {
    std::vector<double> resident;
    for (int run = 1; run <= runs; ++run) {
        const auto begin = Clock::now();
        controller.start();
        app.exec();
        const int alive = controller.hosts().aliveCount();
        for (int waited = 0; table.rowCount() < alive && waited < 2000; waited += 10) {
            bench::pause(10ms);
        }
        bench::pause(200ms);
        resident.push_back(bench::residentMiB());
        const auto heap = mallinfo2();
        std::printf("run %d: %.1f s, %d rows, resident %.1f MiB (%.1f MiB of it in use)\n", run,
                    milliseconds(Clock::now() - begin) / 1000, table.rowCount(), resident.back(),
                    double(heap.uordblks + heap.hblkhd) / (1 << 20));
    }
    const double growth = resident.back() / resident.front();
    std::printf("resident after the last run: %.2fx the first (aim: within %.1fx), freed memory "
                "%s\n",
                growth, kRunGrowthAim, keepFreed ? "kept" : "handed back");
    const bool met = growth <= kRunGrowthAim && table.rowCount() == controller.hosts().aliveCount();
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    threeAlive = bench::hasFlag(argc, argv, "--three-alive");
    const bool bonjour = bench::hasFlag(argc, argv, "--bonjour");
    const int runs = bench::intFlag(argc, argv, "--runs", 0);
    keepFreed = bench::hasFlag(argc, argv, "--keep-freed");
    quarry::useOffscreenRendering();
    TimedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);

    const bool engine = bench::hasFlag(argc, argv, "--engine");
    quarry::ScanController::Operations operations;
    if (!engine) {
        operations.scan = [](std::vector<std::string>, quarry::ScanProfile) {
            return quarry::ScanStream(produce);
        };
    }
    auto parts = bonjour ? bench::servicesOnParts(kFirst + 1) : quarry::AppModel::headlessParts();
    parts.scan = std::make_unique<quarry::ScanController>(operations);
    quarry::AppModel model(std::make_shared<quarry::MemoryPreferencesStore>(), bonjour,
                           std::move(parts));
    quarry::ScanController& controller = model.scan();
    controller.settings().setProfile(quarry::ScanProfile::quick);
    quarry::MainWindow window(model);
    window.resize(quarry::MainWindow::defaultSize);
    window.show();
    bench::pause(50ms);
    auto& listArea = window.content().listArea();
    auto& table = qobject_cast<quarry::DeviceList*>(&listArea.deviceList())->tableModel();
    const int expectedRows = threeAlive ? 3 : kHosts;

    controller.settings().setRangeInput(engine ? "127.0.0.0-127.0.255.255"
                                               : "10.0.0.0-10.0.255.255");
    QObject::connect(&controller.progress(), &quarry::RunProgress::stateChanged, &app, [&] {
        if (controller.progress().state().kind == quarry::RunProgress::State::Kind::done) {
            app.quit();
        }
    });
    if (runs > 0) {
        return repeatedRuns(app, controller, table, runs);
    }
    app.reset();
    app.recordSpans = true;
    const auto begin = Clock::now();
    controller.start();
    app.exec();
    for (int waited = 0; table.rowCount() < expectedRows && waited < 2000; waited += 10) {
        bench::pause(10ms);
    }
    const auto wall = Clock::now() - begin;
    const double p99 = milliseconds(app.percentile(0.99));
    const double longest = milliseconds(app.longest);
    std::printf("case:                      /16, %s, Bonjour %s\n",
                threeAlive ? "3 alive and 65,533 dead" : "all 65,536 alive",
                bonjour ? "on" : "off");
    std::printf("rows shown:                %d (welcome view %s)\n", table.rowCount(),
                listArea.showsWelcome() ? "shown" : "hidden");
    std::printf("scan, start to listed:     %.1f ms wall, %.1f ms main-thread busy over %ld "
                "events\n",
                milliseconds(wall), milliseconds(app.busy), app.events);
    std::printf("main-thread stalls:        p99 %.2f ms, longest %.2f ms\n", p99, longest);
    app.recordSpans = false;

    double firstSort = 0;
    double worstSort = 0;
    double worstKeystroke = 0;
    if (!threeAlive) {
        // A header click: the order changes, then the table, list area and status bar follow
        // and the window paints.
        firstSort = timed([&] { model.scan().list().toggleSort(quarry::SortKey::name); });
        std::printf("first sort by name:        %.1f ms\n", firstSort);
        for (const auto key : {quarry::SortKey::name, quarry::SortKey::vendor, quarry::SortKey::ip,
                               quarry::SortKey::name}) {
            const double ms = timed([&] { model.scan().list().toggleSort(key); });
            worstSort = std::max(worstSort, ms);
            std::printf("then sort by %-18s %s %7.1f ms\n", quarry::sortKeyTitle(key).c_str(),
                        model.scan().list().sortChoice().ascending ? "ascending " : "descending",
                        ms);
        }
        std::vector<double> keystrokes;
        std::string typed;
        for (const char c : std::string("host-12")) {
            typed.push_back(c);
            keystrokes.push_back(timed([&] { controller.list().setSearchQuery(typed); }));
            std::printf("search \"%s\"%*s %7.1f ms, %d rows\n", typed.c_str(),
                        int(8 - typed.size()), "", keystrokes.back(), table.rowCount());
        }
        while (!typed.empty()) {
            typed.pop_back();
            keystrokes.push_back(timed([&] { controller.list().setSearchQuery(typed); }));
        }
        worstKeystroke = *std::max_element(keystrokes.begin(), keystrokes.end());
        std::sort(keystrokes.begin(), keystrokes.end());
        std::printf("search keystrokes:         median %.1f ms, worst %.1f ms (typing and "
                    "erasing)\n",
                    keystrokes[keystrokes.size() / 2], worstKeystroke);
    }
    std::printf("peak resident memory:      %.1f MiB\n", bench::peakResidentMiB());

    const bool met = table.rowCount() == expectedRows && p99 < kStallAimMs &&
                     firstSort < kSortAimMs && worstSort < kSortAimMs &&
                     worstKeystroke < kKeystrokeAimMs;
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}
