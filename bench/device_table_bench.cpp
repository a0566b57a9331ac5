// The device table with 65,536 hosts: the rows arriving as a scan sends them (events taken in
// the controller's batches, each batch applied to the table in one pass), a sort by each
// column, search keystrokes, and one screenful painted; then the process's peak memory. Runs on
// the offscreen platform, no network: the scan operation makes its records itself.
// Aims: sort and keystroke under 50 ms, one paint under 16 ms, memory under 200 MiB.
// With --bonjour the model's background services are on (Bonjour announcing a few services).
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/views/appearance.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "support/bench_bonjour.h"
#include "support/bench_hosts.h"
#include "support/sort_key_title.h"
#include "support/timed_application.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::milliseconds;
using bench::timed;
using TimedApplication = bench::TimedApplication<QApplication>;

constexpr int kHosts = 65'536;
constexpr double kSortAimMs = 50;
constexpr double kKeystrokeAimMs = 50;
constexpr double kPaintAimMs = 16;
constexpr double kMemoryAimMiB = 200;

// Varied records, so that every column has something to sort: names, vendors and MACs in no
// address order, some ports, latencies all over.
void produce(std::stop_token stop, quarry::ScanEventQueue& queue) {
    using namespace quarry;
    queue.push(PhaseEvent{ScanPhase::discovery});
    for (int i = 0; i < kHosts && !stop.stop_requested(); ++i) {
        Host host = bench::vendoredHost(static_cast<std::uint32_t>(i));
        host.discoveredBy = Host::Discovery::icmp;
        queue.push(HostEvent{std::move(host)});
        if (i % 256 == 255) {
            queue.push(ProgressEvent{i + 1, kHosts});
        }
    }
    queue.push(DoneEvent{});
}

} // namespace

int main(int argc, char** argv) {
    quarry::useOffscreenRendering();
    TimedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);

    quarry::ScanController::Operations operations;
    operations.scan = [](std::vector<std::string>, quarry::ScanProfile) {
        return quarry::ScanStream(produce);
    };
    const bool bonjour = bench::hasFlag(argc, argv, "--bonjour");
    auto parts = bonjour ? bench::servicesOnParts(0x0A000000u) : quarry::AppModel::headlessParts();
    parts.scan = std::make_unique<quarry::ScanController>(operations);
    quarry::AppModel model(std::make_shared<quarry::MemoryPreferencesStore>(), bonjour,
                           std::move(parts));
    quarry::ScanController& controller = model.scan();
    quarry::DeviceList list(model);
    list.resize(1280, 900);
    list.show();
    QApplication::processEvents();

    controller.settings().setRangeInput("10.0.0.0-10.0.255.255");
    QObject::connect(&controller.progress(), &quarry::RunProgress::stateChanged, &app, [&] {
        if (controller.progress().state().kind == quarry::RunProgress::State::Kind::done) {
            app.quit();
        }
    });
    const auto begin = Clock::now();
    controller.start();
    app.exec();
    // The table takes the last hosts in at its next pass.
    for (int waited = 0; list.tableModel().rowCount() < kHosts && waited < 1000; waited += 10) {
        QEventLoop pause;
        QTimer::singleShot(10, &pause, &QEventLoop::quit);
        pause.exec();
    }
    const auto wall = Clock::now() - begin;
    const int rows = list.tableModel().rowCount();
    std::printf("Bonjour:                   %s\n", bonjour ? "on" : "off");
    std::printf("rows shown:                %d of %d hosts\n", rows, kHosts);
    std::printf("insert, start to done:     %.1f ms wall, %.1f ms main-thread busy\n",
                milliseconds(wall), milliseconds(app.busy));
    std::printf("longest main-thread stall: %.2f ms\n", milliseconds(app.longest));

    double worstSort = 0;
    for (const auto key : quarry::CaseList<quarry::SortKey>::values) {
        for (int click = 0; click < 2; ++click) {
            const double ms = timed([&] { model.scan().list().toggleSort(key); });
            worstSort = std::max(worstSort, ms);
            const auto listBegin = Clock::now();
            const auto positions = controller.list().filteredPositions();
            const double listMs = milliseconds(Clock::now() - listBegin);
            std::printf("sort by %-18s %s  %7.1f ms (the controller's list alone: %.1f ms)\n",
                        quarry::sortKeyTitle(key).c_str(),
                        model.scan().list().sortChoice().ascending ? "ascending " : "descending",
                        ms, listMs);
        }
    }
    model.scan().list().toggleSort(quarry::SortKey::ip);
    QApplication::processEvents();

    double worstKeystroke = 0;
    std::string typed;
    for (const char c : std::string("host-12")) {
        typed.push_back(c);
        const double ms = timed([&] { controller.list().setSearchQuery(typed); });
        worstKeystroke = std::max(worstKeystroke, ms);
        const auto listBegin = Clock::now();
        const auto positions = controller.list().filteredPositions();
        std::printf("search \"%s\"%*s %7.1f ms (the controller's list alone: %.1f ms), %d rows\n",
                    typed.c_str(), int(8 - typed.size()), "", ms,
                    milliseconds(Clock::now() - listBegin), list.tableModel().rowCount());
    }
    while (!typed.empty()) {
        typed.pop_back();
        const double ms = timed([&] { controller.list().setSearchQuery(typed); });
        worstKeystroke = std::max(worstKeystroke, ms);
    }
    std::printf("worst keystroke (typing and erasing): %.1f ms\n", worstKeystroke);

    // Let the list lay its rows out again after the last keystroke.
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    QWidget* viewport = list.listView().viewport();
    QImage screen;
    double worstPaint = 0;
    std::vector<double> paints;
    for (int i = 0; i < 20; ++i) {
        paints.push_back(timed([&] { screen = list.listView().grab().toImage(); }));
        worstPaint = std::max(worstPaint, paints.back());
    }
    std::sort(paints.begin(), paints.end());
    if (argc > 1 && argv[argc - 1][0] != '-') {
        screen.save(QString::fromLocal8Bit(argv[argc - 1]));
    }
    std::printf("paint one screenful (%d rows): median %.2f ms, worst %.2f ms\n",
                viewport->height() / 30 + 1, paints[paints.size() / 2], worstPaint);

    const double peakMiB = bench::peakResidentMiB();
    std::printf("peak resident memory:      %.1f MiB\n", peakMiB);

    const bool met = rows == kHosts && worstSort < kSortAimMs && worstKeystroke < kKeystrokeAimMs &&
                     paints[paints.size() / 2] < kPaintAimMs && peakMiB < kMemoryAimMiB;
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}
