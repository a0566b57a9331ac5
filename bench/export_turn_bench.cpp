// An export of a large list, as a user who clicks Save… or Copy in the export sheet: the
// application model alone, without a window or a network.
//
//   export_turn_bench [HOSTS] [--format csv|json|ipport|text] [--all] [--copy] [--out FILE]
//
// Lists HOSTS hosts (1,000,000), exports the shown rows (or every alive host with --all) in
// FORMAT (csv) to FILE (a temporary file, removed after) or to the clipboard, and prints how
// long the export took, the longest the main thread was held meanwhile (the longest gap between
// two turns of a 1 ms timer) and the peak memory, over the hosts listed against what one copy of
// them weighs. It then makes the same export at once on the main thread, as the window once did,
// and ends with exit 1 unless both hold the same bytes, or if the peak passes the hosts listed,
// one copy of them and the text by more than kPeakMarginMiB.
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/platform/clipboard.h"
#include "app/platform/file_dialogs.h"
#include "app/platform/freed_memory.h"
#include "core/io/output_file.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "support/bench_hosts.h"
#include "support/process_status.h"
#include "support/save_as_dialogs.h"
#include "support/timed_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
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
    (void)model.scan().list().filteredCount(); // the shown list, as the window has it
    {
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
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

    const auto held = bench::timeHeldThread(
        [&] {
            if (copy) {
                model.documents().exporter().copyExport();
            } else {
                model.documents().exporter().saveExport();
            }
        },
        [&] { return !model.documents().exporter().isExporting(); });
    if (model.presentation().alert()) {
        std::fprintf(stderr, "the export failed: %s\n",
                     model.presentation().alert()->message.c_str());
        return 1;
    }
    std::printf("exported in %lld ms; main thread held at most %lld ms (until %lld ms after the "
                "click); %.0f MiB now, %.0f MiB peak\n",
                static_cast<long long>(held.totalMs), static_cast<long long>(held.longestMs),
                static_cast<long long>(held.longestAtMs), bench::statusMiB("VmRSS"),
                bench::statusMiB("VmHWM"));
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
