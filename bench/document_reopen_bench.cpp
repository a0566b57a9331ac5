// Saved scans opened one after the other, as a user who picks a file, then another before the
// first has loaded: the real main window, shown on the offscreen platform; no network.
//
//   document_reopen_bench --write FILE [HOSTS]   writes a document of HOSTS hosts (560,000)
//   document_reopen_bench FILE... [--gap MS]     opens each file GAP ms after the one before
//                                                (1000), then waits until the last has landed
//                                                and the window lists it
//   ... --save OUT                               then saves what is shown as OUT from the
//                                                window's Save command, with a file dialog that
//                                                answers at once, and tells the longest the
//                                                main thread was held meanwhile (the longest
//                                                wait of an event posted to it every 5 ms:
//                                                whole turns)
//
// Prints the resident memory once the last document is shown and the peak of the whole run
// (VmRSS and VmHWM); run it under /usr/bin/time -v for the same peak from outside. Opening
// three copies of one file should peak near what opening one does, and end at the same size.
// A document the window would not save, an open that fails or is never listed, or a save that
// fails ends the bench with exit 1.
#include "app/bonjour/mdns_discovery.h"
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
#include "app/views/window/menu_commands.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "support/bench_hosts.h"
#include "support/process_status.h"
#include "support/save_as_dialogs.h"
#include "support/timed_application.h"
#include "support/turn_probe.h"

#include "app/platform/file_dialogs.h"
#include "core/io/output_file.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using namespace std::chrono_literals;

// About 222 bytes a host once saved: the default 560,000 make 119 MiB, under the largest
// document read (128 MiB), which holds about 604,000.
quarry::Host record(std::uint32_t i) {
    return bench::scannedHost(i);
}

int writeDocument(const char* file, std::uint32_t count) {
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
    snapshot.rangeInput = "10.0.0.0/12";
    snapshot.hosts.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        snapshot.hosts.push_back(record(i));
    }
    const auto bytes = quarry::SavedScan::encode(snapshot, file);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().c_str());
        return 1;
    }
    std::ofstream out(file, std::ios::binary);
    if (!(out << *bytes) || !out.flush()) {
        std::fprintf(stderr, "could not write %s\n", file);
        return 1;
    }
    std::printf("%s: %u hosts, %.1f MiB\n", file, count, bytes->size() / 1048576.0);
    return 0;
}

// Runs the event loop until `done` holds; false after `limit` without it.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        bench::pause(10ms);
    }
    return true;
}

// Saves what the window shows from its Save command, triggered from the event loop as its key
// does, and measures the longest turn of the main thread from then until 300 ms after the
// save: how long the window could not repaint.
int save(quarry::AppModel& model, const quarry::MainWindow& window,
         const std::filesystem::path& file) {
    QAction& command = window.commands().action(quarry::MenuCommands::Command::save);
    if (!waitFor([&] { return command.isEnabled(); }, 60s)) {
        std::fprintf(stderr, "the window's Save command stays disabled\n");
        return 1;
    }
    // Written afresh: a file left from before proves nothing.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    bench::TurnProbe probe;
    bench::pause(300ms);
    probe.restart();
    const auto begin = Clock::now();
    bool triggered = false;
    QTimer::singleShot(0, &command, [&] {
        command.trigger();
        triggered = true;
    });
    if (!waitFor([&] { return triggered && !model.documents().saver().savingFile(); }, 600s)) {
        std::fprintf(stderr, "the save did not end after 600 s\n");
        return 1;
    }
    const double savedMs = bench::milliseconds(Clock::now() - begin);
    if (model.presentation().alert()) {
        std::fprintf(stderr, "the save failed: %s\n",
                     model.presentation().alert()->message.c_str());
        return 1;
    }
    if (!std::filesystem::exists(file)) {
        std::fprintf(stderr, "the save wrote no %s\n", file.c_str());
        return 1;
    }
    // Whatever the save left for later turns counts too.
    bench::pause(300ms);
    const auto longest = probe.longest();
    if (!longest) {
        std::fprintf(stderr, "the probe saw no turn\n");
        return 1;
    }
    std::printf("saved in %.0f ms; longest turn %.1f ms; %.0f MiB now, %.0f MiB peak\n", savedMs,
                *longest, bench::statusMiB("VmRSS"), bench::statusMiB("VmHWM"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--write") {
        return writeDocument(argv[2], argc >= 4 ? std::stoul(argv[3]) : 560'000u);
    }
    quarry::useOffscreenRendering();
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(application);
    std::vector<std::filesystem::path> files;
    std::optional<std::filesystem::path> saveAs;
    int gapMs = 1000;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--gap" && i + 1 < argc) {
            gapMs = std::stoi(argv[++i]);
        } else if (std::string(argv[i]) == "--save" && i + 1 < argc) {
            saveAs = argv[++i];
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: document_reopen_bench FILE... [--gap MS]\n"
                             "       document_reopen_bench --write FILE [HOSTS]\n");
        return 1;
    }

    auto store = std::make_shared<quarry::MemoryPreferencesStore>();
    auto parts = quarry::AppModel::headlessParts();
    if (saveAs) {
        parts.desktop.fileDialogs = std::make_shared<bench::SaveAs>(*saveAs);
    }
    quarry::AppModel model(store, false, std::move(parts));
    quarry::MainWindow window(model);
    window.resize(quarry::MainWindow::defaultSize);
    window.show();
    const auto& table =
        qobject_cast<const quarry::DeviceList*>(&window.content().listArea().deviceList())
            ->tableModel();
    std::printf("start: %.0f MiB\n", bench::statusMiB("VmRSS"));
    auto lastOpen = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) {
            bench::pause(std::chrono::milliseconds(gapMs));
        }
        lastOpen = std::chrono::steady_clock::now();
        model.documents().open(files[i]);
        std::printf("open %zu over %zu hosts shown: %.0f MiB now, %.0f MiB peak\n", i + 1,
                    model.scan().hosts().all().size(), bench::statusMiB("VmRSS"),
                    bench::statusMiB("VmHWM"));
    }
    // Shown: read, and every host listed in the window.
    const auto listed = [&] {
        return !model.documents().openingFile() && !model.scan().hosts().all().empty() &&
               static_cast<std::size_t>(table.rowCount()) == model.scan().list().filteredCount();
    };
    const bool shown = waitFor([&] { return listed() || model.presentation().alert(); }, 600s);
    const std::chrono::duration<double> loading = std::chrono::steady_clock::now() - lastOpen;
    waitFor([&] { return model.documents().fileReadersIdle(); }, 600s);
    bench::pause(100ms);
    if (model.presentation().alert()) {
        // A failed read measures nothing: no figure is printed.
        std::fprintf(stderr, "the open failed: %s\n",
                     model.presentation().alert()->message.c_str());
        return 1;
    }
    if (!shown || !model.documents().fileReadersIdle()) {
        std::fprintf(stderr, "the last document was not shown after 600 s\n");
        return 1;
    }
    std::printf("shown: %zu hosts %.1f s after the last open, %.0f MiB now, %.0f MiB peak\n",
                model.scan().hosts().all().size(), loading.count(), bench::statusMiB("VmRSS"),
                bench::statusMiB("VmHWM"));
    if (!saveAs) {
        return 0;
    }
    if (save(model, window, *saveAs) != 0) {
        return 1;
    }
    // What a save held the main thread for when it encoded and wrote there, as it once did.
    QElapsedTimer inline_;
    inline_.start();
    auto snapshot = model.scan().makeSnapshot();
    std::printf("the hosts copied at once on the main thread, as a save once did: %lld ms\n",
                static_cast<long long>(inline_.elapsed()));
    const auto bytes = quarry::SavedScan::encode(snapshot, *saveAs);
    const bool written = bytes && !quarry::writeRegularFile(saveAs->string() + ".inline", *bytes);
    std::printf("the same save on the main thread: %lld ms (%s)\n",
                static_cast<long long>(inline_.elapsed()),
                written ? "written" : (bytes ? "not written" : "refused"));
    return 0;
}
