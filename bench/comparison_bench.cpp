// The comparison with a large baseline, as the window's thread lives it: the real main window,
// shown on the offscreen platform, over the application model; no network.
//
//   comparison_bench [HOSTS]     HOSTS hosts in the scan and in the baseline (1,000,000)
//   --model-alone                the application model without the window, as before the
//                                window was measured: what the model costs on its own
//
// Writes a compact saved scan and a baseline of HOSTS hosts each (they share all but 1% of
// their addresses, and one host in 50 has another name), opens the scan, then times: the
// baseline landing, the scan opened again, one host deleted, one host refreshed. For each, the
// longest wait of an event posted to the main thread every 5 ms (what the window cannot paint
// during), how long until the comparison is shown, and the resident memory before the step, at
// its peak and after it, against what one copy of the hosts listed weighs. The
// comparison shown at the end must be the one worked out whole from the hosts shown, and the
// window's list must list every host shown; a failed open, a comparison that never comes or a
// wrong one ends the bench with exit 1. The resident memory after the steps is printed too.
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/window_presentation.h"
#include "app/platform/freed_memory.h"
#include "app/updater/kettle_updater.h"
#include "app/views/appearance.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/window/content_view.h"
#include "app/views/window/list_area.h"
#include "app/views/window/main_window.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "core/report/snapshot_diff.h"
#include "support/bench_bonjour.h"
#include "support/process_status.h"
#include "support/timed_application.h"
#include "support/turn_probe.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

using bench::Clock;
using namespace std::chrono_literals;

// One host a record: {"ip":"10.0.0.1"} and now and then a name, about 21 bytes a host.
bool writeDocument(const std::string& file, std::uint32_t first, std::uint32_t count,
                   const char* name) {
    std::ofstream out(file, std::ios::binary);
    out << R"({"version":1,"createdAt":"2026-01-02T03:04:05Z","rangeInput":"10.0.0.0/8","hosts":[)";
    for (std::uint32_t i = first; i < first + count; ++i) {
        out << (i == first ? "" : ",") << R"({"ip":")" << quarry::IPv4::string(0x0A000000u + i)
            << '"';
        if (i % 50 == 0) {
            out << R"(,"hostname":")" << name << '"';
        }
        out << '}';
    }
    out << R"(],"labels":{}})";
    return static_cast<bool>(out.flush());
}

// A browser that finds nothing.
class Silence final : public quarry::BonjourBackend {
public:
    void start(const std::vector<std::string>&, Callbacks) override {}
    void stop() override {}
    ResolveId resolve(const quarry::BrowseResult&, const std::string&,
                      std::function<void(std::optional<quarry::ResolvedEndpoint>)>) override {
        return ++m_resolves;
    }
    void cancelResolve(ResolveId) override {}

private:
    ResolveId m_resolves = 0;
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "comparison_bench: %s\n", why.c_str());
    std::exit(1);
}

bool sameDiff(const quarry::SnapshotDiff& a, const quarry::SnapshotDiff& b) {
    return a.changesByAnchor() == b.changesByAnchor() &&
           a.baselineCreatedAt() == b.baselineCreatedAt() && a.newCount() == b.newCount() &&
           a.modifiedCount() == b.modifiedCount() && a.missingCount() == b.missingCount();
}

} // namespace

int main(int argc, char** argv) {
    const bool modelAlone = bench::hasFlag(argc, argv, "--model-alone");
    std::uint32_t count = 1'000'000u;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') {
            count = static_cast<std::uint32_t>(std::stoul(argv[i]));
        }
    }
    if (!modelAlone) {
        quarry::useOffscreenRendering();
    }
    std::unique_ptr<QCoreApplication> application =
        modelAlone ? std::make_unique<QCoreApplication>(argc, argv)
                   : std::make_unique<QApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir folder;
    if (!folder.isValid()) {
        fail("no temporary folder");
    }
    const std::string scanFile = folder.filePath("scan.quarrydoc").toStdString();
    const std::string baselineFile = folder.filePath("baseline.quarrydoc").toStdString();
    if (!writeDocument(scanFile, 0, count, "now") ||
        !writeDocument(baselineFile, count / 100, count, "before")) {
        fail("could not write the documents");
    }

    quarry::HostOperations hostOperations;
    // The refreshed host answers at once, with a new name.
    hostOperations.refresh = [](std::string ip, quarry::ScanProfile, std::stop_token,
                                quarry::HostOperations::RefreshDone done) {
        quarry::Host record;
        record.ip = std::move(ip);
        record.hostname = "refreshed";
        done(record);
    };
    auto parts = quarry::AppModel::headlessParts();
    parts.scan = std::make_unique<quarry::ScanController>(quarry::ScanController::Operations{},
                                                          std::move(hostOperations));
    // The window's services, so that Bonjour follows the hosts as it does there, but with a
    // browser that finds nothing and no update check.
    parts.mdns = std::make_unique<quarry::MDNSDiscovery>(
        []() -> std::unique_ptr<quarry::BonjourBackend> { return std::make_unique<Silence>(); },
        [] { return std::vector<quarry::MDNSDiscovery::InterfaceAddress>{}; });
    parts.environment.insert_or_assign(std::string(quarry::KettleUpdater::noCheckVariable),
                                       std::string("1"));
    quarry::AppModel model(std::make_shared<quarry::MemoryPreferencesStore>(), true,
                           std::move(parts));
    auto& scan = model.scan();
    std::unique_ptr<quarry::MainWindow> window;
    const quarry::DeviceTableModel* table = nullptr;
    if (!modelAlone) {
        quarry::applyAppearance(*qobject_cast<QApplication*>(application.get()));
        window = std::make_unique<quarry::MainWindow>(model);
        window->resize(quarry::MainWindow::defaultSize);
        window->show();
        const auto& list = window->content().listArea().deviceList();
        table = &qobject_cast<const quarry::DeviceList*>(&list)->tableModel();
    }
    // The window lists every host shown (the model alone has nothing more to wait for).
    const auto listed = [&] {
        return !table || static_cast<std::size_t>(table->rowCount()) ==
                             scan.list().filteredPositions().size();
    };
    bench::TurnProbe probe;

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
    const auto shown = [&] { return scan.comparison().diff().has_value() && listed(); };
    std::printf("%s, %u hosts\n", modelAlone ? "the model alone" : "the real window, offscreen",
                count);
    std::printf("%-28s %14s %12s %12s %12s %12s\n", "step", "longest turn", "shown after", "before",
                "step's peak", "after");
    const auto step = [&](const char* name, const std::function<void()>& action,
                          const std::function<bool()>& done) {
        bench::pause(200ms);
        // The step's own peak: the kernel's high-water mark starts again from what is resident.
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = bench::statusMiB("VmRSS");
        probe.restart();
        const auto begin = Clock::now();
        action();
        settle(name, done);
        const double shownAfter = bench::milliseconds(Clock::now() - begin);
        // Whatever the step left for later turns (freeing, repainting) counts too.
        bench::pause(300ms);
        const auto longest = probe.longest();
        if (!longest) {
            fail(std::string(name) + ": the probe saw no turn");
        }
        std::printf("%-28s %11.1f ms %9.0f ms %8.0f MiB %8.0f MiB %8.0f MiB\n", name, *longest,
                    shownAfter, before, bench::statusMiB("VmHWM"), bench::statusMiB("VmRSS"));
        std::fflush(stdout);
    };

    step(
        "open (no baseline)", [&] { model.documents().open(scanFile); },
        [&] {
            return scan.hosts().all().size() == count && !model.documents().openingFile() &&
                   listed();
        });
    // The measure of the aim for memory: a step holds no more than the hosts and one copy.
    {
        quarry::FreedMemory::giveBack();
        const double before = bench::statusMiB("VmRSS");
        auto copied = scan.hosts().all();
        std::printf("(one copy of the hosts listed: %.0f MiB)\n",
                    bench::statusMiB("VmRSS") - before);
        copied = {};
        quarry::FreedMemory::giveBack();
    }
    step(
        "baseline lands", [&] { model.documents().baseline().compare(baselineFile); },
        [&] { return !model.documents().baseline().comparingFile() && shown(); });
    step(
        "open", [&] { model.documents().open(scanFile); },
        [&] { return !model.documents().openingFile() && shown(); });
    const auto idAt = [&](std::size_t i) { return scan.hosts().all().at(i).id; };
    const std::size_t before = scan.hosts().all().size();
    step(
        "delete one host", [&] { scan.deleteHosts({idAt(count / 2)}); },
        [&] { return scan.hosts().all().size() == before - 1 && shown(); });
    const auto refreshed = idAt(count / 3);
    step(
        "refresh one host", [&] { scan.refreshHost(refreshed); },
        [&] {
            const auto* host = scan.hosts().find(refreshed);
            return host && host->hostname == "refreshed" && shown();
        });

    const auto& diff = scan.comparison().diff();
    const auto& kept = scan.comparison().baseline();
    const quarry::ScanSnapshot* baseline = kept ? &*kept : nullptr;
    if (!diff || !baseline) {
        fail("no comparison at the end");
    }
    if (!sameDiff(*diff, quarry::SnapshotDiff::compute(scan.hosts().all(), *baseline))) {
        fail("the comparison shown is not the one of the hosts shown");
    }
    std::printf("comparison: +%d ~%d -%d, as worked out whole\n", diff->newCount(),
                diff->modifiedCount(), diff->missingCount());
    if (!listed()) {
        fail("the window does not list the hosts shown");
    }
    std::printf("resident memory at the end: %.0f MiB\n", bench::residentMiB());
    return 0;
}
