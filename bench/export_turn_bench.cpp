// An export of a large list, as a user who clicks Save… or Copy in the export sheet: the real
// main window, shown on the offscreen platform, with a file dialog that answers at once; no
// network.
//
//   export_turn_bench [HOSTS] [--format csv|json|ipport|text] [--all] [--copy] [--out FILE]
//
// Lists HOSTS hosts (1,000,000) in the window, opens the export sheet from its command and
// clicks its Save… (or Copy) button to export the shown rows (or every alive host with --all)
// in FORMAT (csv) to FILE (a temporary file, removed after) or to the clipboard, and prints how
// long the export took, the longest the main thread was held from the click until 300 ms after
// the export (the longest wait of an event posted to it every 5 ms: whole turns) and the peak
// memory, over the hosts listed against what one copy of them weighs. It then makes the same
// export at once on the main thread, as the window once did, and ends with exit 1 unless both
// hold the same bytes, or if the peak passes the hosts listed, one copy of them and the text by
// more than kPeakMarginMiB; also when the hosts are never listed, the sheet or its button never
// comes, or the export fails.
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/platform/clipboard.h"
#include "app/platform/file_dialogs.h"
#include "app/platform/freed_memory.h"
#include "app/views/appearance.h"
#include "app/views/controls/text_button.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/sheets/export_sheet.h"
#include "app/views/window/content_view.h"
#include "app/views/window/list_area.h"
#include "app/views/window/main_window.h"
#include "app/views/window/menu_commands.h"
#include "core/io/output_file.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "support/bench_hosts.h"
#include "support/process_status.h"
#include "support/save_as_dialogs.h"
#include "support/timed_application.h"
#include "support/turn_probe.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using namespace std::chrono_literals;

// What an export may hold besides one copy of the hosts and its text: a row, buffers, the
// allocator's slack.
constexpr double kPeakMarginMiB = 32;

// A host with the fields a deep scan fills in, some with ports and a title.
quarry::Host record(std::uint32_t i) {
    quarry::Host host = bench::scannedHost(i);
    host.vendorStatus = quarry::VendorStatus::matched;
    host.vendor = i % 5 ? "Acme Networks, Inc." : "Synology Incorporated";
    host.rttMs = 0.25 + (i % 100) * 0.37;
    if (i % 7 == 0) {
        host.serviceTitle = "Dashboard " + std::to_string(i);
    }
    return host;
}

// The system's clocks, but one wall time: the text report says when it was made, and the two
// exports compared must say the same even a minute apart.
class OneWallTime final : public quarry::Clock {
public:
    std::chrono::system_clock::time_point wallNow() const override { return m_wall; }
    std::chrono::steady_clock::time_point monotonicNow() const override {
        return std::chrono::steady_clock::now();
    }

private:
    std::chrono::system_clock::time_point m_wall = std::chrono::system_clock::now();
};

// Keeps the last text copied.
class KeptClipboard : public quarry::Clipboard {
public:
    void setText(QString text) override { kept = std::move(text); }
    std::optional<QString> kept;
};

std::optional<quarry::ExportFormat> formatNamed(const std::string& name) {
    using quarry::ExportFormat;
    if (name == "csv") {
        return ExportFormat::csv;
    }
    if (name == "json") {
        return ExportFormat::json;
    }
    if (name == "ipport") {
        return ExportFormat::ipPort;
    }
    if (name == "text") {
        return ExportFormat::text;
    }
    return std::nullopt;
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "export_turn_bench: %s\n", why.c_str());
    std::exit(1);
}

// Runs the event loop until `done` holds; a minute without it ends the bench.
void waitFor(const char* what, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + 60s;
    while (!done()) {
        if (Clock::now() > deadline) {
            fail(std::string(what) + ": not after 60 s");
        }
        bench::pause(5ms);
    }
}

// The export sheet's Save… button (its one prominent text button) or its Copy button (the
// other), once the sheet shows them enabled.
quarry::TextButton& sheetButton(const quarry::MainWindow& window, bool copy) {
    std::vector<quarry::TextButton*> found;
    waitFor("the export sheet", [&] {
        const auto* sheet = window.findChild<quarry::ExportSheet*>();
        found.clear();
        if (sheet && sheet->isVisible()) {
            for (auto* button : sheet->findChildren<quarry::TextButton*>()) {
                if (button->isProminent() != copy && button->isEnabled()) {
                    found.push_back(button);
                }
            }
        }
        return !found.empty();
    });
    if (found.size() != 1) {
        fail("the export sheet has " + std::to_string(found.size()) + " such buttons");
    }
    return *found.front();
}

} // namespace

int main(int argc, char** argv) {
    quarry::useOffscreenRendering();
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(application);
    std::uint32_t count = 1'000'000;
    quarry::ExportFormat format = quarry::ExportFormat::csv;
    bool visibleOnly = true;
    bool copy = false;
    std::filesystem::path out = std::filesystem::temp_directory_path() /
                                ("export_turn_bench-" + std::to_string(::getpid()));
    bool removeOut = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--format" && i + 1 < argc) {
            const auto named = formatNamed(argv[++i]);
            if (!named) {
                std::fprintf(stderr, "unknown format %s\n", argv[i]);
                return 1;
            }
            format = *named;
        } else if (arg == "--all") {
            visibleOnly = false;
        } else if (arg == "--copy") {
            copy = true;
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
            removeOut = false;
        } else {
            count = static_cast<std::uint32_t>(std::stoul(arg));
        }
    }

    auto store = std::make_shared<quarry::MemoryPreferencesStore>();
    auto parts = quarry::AppModel::headlessParts();
    parts.desktop.fileDialogs = std::make_shared<bench::SaveAs>(out);
    auto clipboard = std::make_shared<KeptClipboard>();
    parts.desktop.clipboard = clipboard;
    parts.clock = std::make_shared<OneWallTime>();
    quarry::AppModel model(store, false, std::move(parts));
    quarry::MainWindow window(model);
    window.resize(quarry::MainWindow::defaultSize);
    window.show();
    const auto& table =
        qobject_cast<const quarry::DeviceList*>(&window.content().listArea().deviceList())
            ->tableModel();
    {
        quarry::ScanSnapshot snapshot;
        snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
        snapshot.rangeInput = "10.0.0.0/12";
        snapshot.hosts.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            snapshot.hosts.push_back(record(i));
        }
        model.scan().applySnapshot(snapshot, std::nullopt);
    }
    model.inputs().setExportFormat(format);
    model.inputs().setExportVisibleOnly(visibleOnly);
    waitFor("the hosts listed in the window", [&] {
        return model.scan().hosts().all().size() == count &&
               static_cast<std::size_t>(table.rowCount()) == model.scan().list().filteredCount();
    });
    bench::pause(500ms);
    // What one copy of the listed hosts weighs, the measure of the aim.
    double copyMiB = 0;
    {
        quarry::FreedMemory::giveBack();
        const double before = bench::statusMiB("VmRSS");
        auto copied = model.scan().hosts().all();
        copyMiB = bench::statusMiB("VmRSS") - before;
        copied = {};
    }
    // The peak from here on is the export's: the hosts listed and what the export adds.
    quarry::FreedMemory::giveBack();
    std::ofstream("/proc/self/clear_refs") << "5";
    const double listedMiB = bench::statusMiB("VmRSS");
    std::printf("%u hosts listed: %.0f MiB now; one copy of them: %.0f MiB\n", count, listedMiB,
                copyMiB);
    {
        // What the click costs at least when every alive host is exported: one pass over them.
        QElapsedTimer pass;
        pass.start();
        std::size_t alive = 0;
        for (const auto& host : model.scan().hosts().all()) {
            alive += host.status == quarry::Host::Status::alive;
        }
        std::printf("one pass over the %zu alive hosts: %lld ms\n", alive,
                    static_cast<long long>(pass.elapsed()));
    }

    // Opened from its command, as the menu or its key opens it; clicked from the event loop.
    auto& exportCommand = window.commands().action(quarry::MenuCommands::Command::exportScan);
    if (!exportCommand.isEnabled()) {
        fail("the export command is disabled");
    }
    exportCommand.trigger();
    quarry::TextButton& button = sheetButton(window, copy);
    bench::TurnProbe probe;
    bench::pause(300ms);
    probe.restart();
    const auto click = Clock::now();
    bool clicked = false;
    QTimer::singleShot(0, &button, [&] {
        button.click();
        clicked = true;
    });
    waitFor("the export", [&] {
        if (model.presentation().alert()) {
            fail("the export failed: " + model.presentation().alert()->message);
        }
        return clicked && !model.documents().exporter().isExporting();
    });
    const double exportedMs = bench::milliseconds(Clock::now() - click);
    // Whatever the export left for later turns (the sheet closing, freeing) counts too.
    bench::pause(300ms);
    const auto longest = probe.longest();
    if (!longest) {
        fail("the probe saw no turn");
    }
    std::printf("exported in %.0f ms; longest turn %.1f ms; %.0f MiB now, %.0f MiB peak\n",
                exportedMs, *longest, bench::statusMiB("VmRSS"), bench::statusMiB("VmHWM"));
    const double peakMiB = bench::statusMiB("VmHWM");

    // The same export made and written at once on the main thread, as the window once did.
    QElapsedTimer inline_;
    inline_.start();
    const auto text = model.documents().exporter().exportText(format, visibleOnly);
    const bool written =
        text && (copy || !quarry::writeRegularFile(out.string() + ".inline", *text));
    std::printf("the same export on the main thread: %lld ms (%s)\n",
                static_cast<long long>(inline_.elapsed()), written ? "made" : "failed");
    const std::string exported = copy ? clipboard->kept.value_or("").toStdString() : contents(out);
    if (removeOut) {
        std::filesystem::remove(out);
    }
    std::filesystem::remove(out.string() + ".inline");
    if (!written || exported != *text) {
        std::fprintf(stderr, "the export differs from the one made at once (%zu and %zu bytes)\n",
                     exported.size(), text ? text->size() : 0);
        return 1;
    }
    std::printf("%zu bytes, the same as made at once\n", exported.size());
    // The text is what the export makes; the aim is for what it holds besides.
    const double textMiB = static_cast<double>(exported.size()) / (1024.0 * 1024.0);
    std::printf("peak over the hosts listed: %.0f MiB, against one copy of them (%.0f MiB) and "
                "the text (%.0f MiB)\n",
                peakMiB - listedMiB, copyMiB, textMiB);
    if (peakMiB - listedMiB > copyMiB + textMiB + kPeakMarginMiB) {
        std::fprintf(stderr, "the export held %.0f MiB more than one copy and the text\n",
                     peakMiB - listedMiB - copyMiB - textMiB);
        return 1;
    }
    return 0;
}
