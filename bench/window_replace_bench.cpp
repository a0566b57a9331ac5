// What the window's thread lives when a large list is replaced or compared: a small saved scan
// opened over many listed hosts, and a baseline holding very long texts landing. On the
// offscreen platform, no network.
//
//   window_replace_bench                 65,536 hosts with names, MACs, vendors and ports
//                                        listed, then a 29-host saved scan opened over them
//   --hosts N                            N such hosts listed instead
//   --baseline-hosts M                   a baseline of M hosts compared before the open
//   --long-baseline                      instead of the open: a baseline of two hosts whose
//                                        name, vendor, model and page title are 10 MB each,
//                                        in a range of 10 MB, lands (the first listed host
//                                        selected, so the inspector shows it)
//   --model-only                         the application model alone, without the window
//
// The hosts are listed (from a saved scan, when they fit in one) and the first baseline
// compared before the timing starts. Timed: the main thread's whole turns from the open (or the
// comparison) until its outcome is shown, and 300 ms more for what it left to later turns, as
// the wait of an event posted to it every 5 ms; the longest is the longest the window could not
// paint. Aim: none over 50 ms. The time spent in the events it handled is printed too. A step
// that fails or never shows ends the bench with exit 1, and no figure.
#include "app/model/app_model.h"
#include "app/model/hosts/saved_scan.h"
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
#include "core/report/snapshot_io.h"
#include "support/bench_bonjour.h"
#include "support/bench_hosts.h"
#include "support/timed_application.h"
#include "support/turn_probe.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using bench::Clock;
using bench::milliseconds;
using TimedApplication = bench::TimedApplication<QApplication>;
using namespace std::chrono_literals;

constexpr std::uint32_t kFirst = 0x0A000000u; // 10.0.0.0
constexpr std::size_t kTextBytes = 10u << 20;
constexpr int kSmallDocument = 29;
constexpr double kAimMs = 50;

quarry::Host record(std::uint32_t i) {
    return bench::vendoredHost(i);
}

quarry::ScanSnapshot document(std::uint32_t first, std::uint32_t hosts) {
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
    snapshot.rangeInput = "10.0.0.0/8";
    snapshot.hosts.reserve(hosts);
    for (std::uint32_t i = first; i < first + hosts; ++i) {
        snapshot.hosts.push_back(record(i));
    }
    return snapshot;
}

// Addresses only, and a name now and then: a large baseline that stays under the size a
// document may have.
quarry::ScanSnapshot compactDocument(std::uint32_t hosts) {
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'780'000'000));
    snapshot.rangeInput = "10.0.0.0/8";
    snapshot.hosts.resize(hosts);
    for (std::uint32_t i = 0; i < hosts; ++i) {
        snapshot.hosts[i].ip = quarry::IPv4::string(kFirst + i);
        if (i % 50 == 0) {
            snapshot.hosts[i].hostname = "before";
        }
    }
    return snapshot;
}

quarry::ScanSnapshot longTextDocument() {
    const auto huge = [](char letter) { return std::string(kTextBytes, letter); };
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'780'000'000));
    snapshot.rangeInput = huge('r');
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto host = record(i + 1);
        host.hostname = huge('h');
        host.vendor = huge('v');
        host.model = huge('m');
        host.serviceTitle = huge('t');
        snapshot.hosts.push_back(std::move(host));
    }
    return snapshot;
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "window_replace_bench: %s\n", why.c_str());
    std::exit(1);
}

void write(const std::filesystem::path& file, const quarry::ScanSnapshot& snapshot) {
    const auto bytes = quarry::SnapshotIO::encode(snapshot);
    if (!bytes || !(std::ofstream(file, std::ios::binary) << *bytes)) {
        fail("could not write " + file.string());
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool longBaseline = bench::hasFlag(argc, argv, "--long-baseline");
    const bool modelOnly = bench::hasFlag(argc, argv, "--model-only");
    const std::string hostsFlag = bench::stringFlag(argc, argv, "--hosts");
    const std::string baselineFlag = bench::stringFlag(argc, argv, "--baseline-hosts");
    const auto hosts =
        static_cast<std::uint32_t>(hostsFlag.empty() ? 65'536 : std::stoul(hostsFlag));
    const auto baselineHosts =
        static_cast<std::uint32_t>(baselineFlag.empty() ? 0 : std::stoul(baselineFlag));
    quarry::useOffscreenRendering();
    TimedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);

    QTemporaryDir folder;
    if (!folder.isValid()) {
        fail("no temporary folder");
    }
    const std::filesystem::path smallFile = folder.filePath("small.quarrydoc").toStdString();
    const std::filesystem::path baselineFile = folder.filePath("baseline.quarrydoc").toStdString();
    const std::filesystem::path longFile = folder.filePath("long.quarrydoc").toStdString();
    write(smallFile, document(hosts / 2, kSmallDocument));
    if (baselineHosts > 0) {
        write(baselineFile, compactDocument(baselineHosts));
    }
    if (longBaseline) {
        write(longFile, longTextDocument());
    }

    quarry::AppModel model(std::make_shared<quarry::MemoryPreferencesStore>(), false,
                           quarry::AppModel::headlessParts());
    std::unique_ptr<quarry::MainWindow> window;
    quarry::DeviceTableModel* table = nullptr;
    if (!modelOnly) {
        window = std::make_unique<quarry::MainWindow>(model);
        window->resize(quarry::MainWindow::defaultSize);
        window->show();
        auto& listArea = window->content().listArea();
        table = &qobject_cast<quarry::DeviceList*>(&listArea.deviceList())->tableModel();
    }
    auto& scan = model.scan();
    const auto rows = [&](std::size_t count) {
        return scan.hosts().all().size() == count &&
               (!table || static_cast<std::size_t>(table->rowCount()) == count);
    };
    const auto settle = [&](const char* step, const std::function<bool()>& done) {
        const auto deadline = Clock::now() + 600s;
        while (!done() || !model.documents().fileReadersIdle()) {
            if (model.presentation().alert()) {
                fail(std::string(step) + ": " + model.presentation().alert()->message);
            }
            if (Clock::now() > deadline) {
                fail(std::string(step) + ": nothing shown after 600 s");
            }
            bench::pause(5ms);
        }
    };
    const auto compared = [&] {
        return !scan.comparison().computing() && scan.comparison().diff();
    };

    {
        // Listed as the window lists a saved scan: read, decoded and keyed on a worker. A list
        // too large for a document is applied here instead.
        const auto listed = document(0, hosts);
        const std::filesystem::path listedFile = folder.filePath("listed.quarrydoc").toStdString();
        write(listedFile, listed);
        if (std::filesystem::file_size(listedFile) <= quarry::SavedScan::maxFileBytes) {
            model.documents().open(listedFile);
        } else {
            scan.applySnapshot(listed);
        }
    }
    settle("listing the hosts", [&] { return rows(hosts); });
    if (baselineHosts > 0) {
        model.documents().baseline().compare(baselineFile);
        settle("the first baseline", compared);
    }
    malloc_trim(0);
    bench::TurnProbe probe;
    bench::pause(300ms);

    app.reset();
    probe.restart();
    std::string step;
    if (longBaseline) {
        step = "a baseline of 10 MB texts lands";
        scan.hosts().setSelection({scan.hosts().all().front().id});
        bench::pause(300ms);
        app.reset();
        probe.restart();
        QTimer::singleShot(0, &model, [&] { model.documents().baseline().compare(longFile); });
        settle(step.c_str(), [&] {
            return !model.documents().baseline().comparingFile() && compared() &&
                   scan.comparison().baseline()->rangeInput.size() == kTextBytes;
        });
    } else {
        step = "29 hosts opened";
        QTimer::singleShot(0, &model, [&] { model.documents().open(smallFile); });
        settle(step.c_str(), [&] {
            return !model.documents().openingFile() && rows(kSmallDocument) &&
                   (baselineHosts == 0 || compared());
        });
    }
    bench::pause(300ms);
    const auto turn = probe.longest();
    if (!turn) {
        fail(step + ": the probe saw no turn");
    }
    const double longest = *turn;
    std::printf("case:               %s over %u listed hosts%s, %s\n", step.c_str(), hosts,
                baselineHosts > 0
                    ? (", a baseline of " + std::to_string(baselineHosts) + " hosts").c_str()
                    : "",
                modelOnly ? "the model alone" : "the real window");
    std::printf("longest turn:       %.1f ms (aim: under %.0f ms)\n", longest, kAimMs);
    std::printf("main thread busy:   %.1f ms in %ld events\n", milliseconds(app.busy), app.events);
    std::printf("peak memory:        %.0f MiB\n", bench::peakResidentMiB());
    const bool met = longest < kAimMs;
    std::printf("%s\n", met ? "aim met" : "AIM NOT MET");
    return met ? 0 : 1;
}
