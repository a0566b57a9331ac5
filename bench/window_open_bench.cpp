// The main window opening a saved scan as it does at launch: the window is shown, then the file
// is opened on the event loop's first turn. On the offscreen platform, no network.
//
//   window_open_bench                a /16 document: 65,536 hosts with names, MACs, vendors
//                                    and ports on every seventh; then one host deleted
//   --hosts N                        N such hosts instead
//   window_open_bench --long-text    two hosts whose name, vendor, model and page title are
//                                    10 MB each, in a range of 10 MB, the first host selected
//                                    so the inspector shows it too
//   --bonjour                        with the model's background services on
//   --picture FILE                   keeps the window as drawn at the end
//
// Timed from show(): the window's first paint (blank until then), the first paint with the
// document's rows listed, the time spent in the events the main thread handles on the way, and
// its whole turns, as the wait of an event posted to it every 5 ms (the longest is the longest
// the window could not paint). Aims: the first paint under 100 ms, the rows listed within 1.5 s
// (under 100 ms for two long hosts), one more paint under 16 ms, and the deletion of one host
// shown, and the 300 ms after it, without a turn over 50 ms. Then every host is removed, and the
// resident memory printed before and a second after (what a large removal gives back). A probe
// that sees no turn ends the bench with exit 1.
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
#include "core/report/snapshot_io.h"
#include "support/bench_bonjour.h"
#include "support/bench_hosts.h"
#include "support/timed_application.h"
#include "support/turn_probe.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>

namespace {

using bench::Clock;
using namespace std::chrono_literals;
using bench::milliseconds;
using TimedApplication = bench::TimedApplication<QApplication>;

constexpr std::uint32_t kFirst = 0x0A000000u; // 10.0.0.0
constexpr std::size_t kTextBytes = 10u << 20;
constexpr double kFirstPaintAimMs = 100;
constexpr double kPaintAimMs = 16;
constexpr double kDeleteAimMs = 50;

quarry::Host record(int i) {
    return bench::vendoredHost(static_cast<std::uint32_t>(i));
}

quarry::ScanSnapshot wideDocument(int hosts) {
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
    snapshot.rangeInput = "10.0.0.0/16";
    for (int i = 0; i < hosts; ++i) {
        snapshot.hosts.push_back(record(i));
    }
    return snapshot;
}

quarry::ScanSnapshot longTextDocument() {
    const auto huge = [](char letter) { return std::string(kTextBytes, letter); };
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
    snapshot.rangeInput = huge('r');
    for (int i = 0; i < 2; ++i) {
        auto host = record(i + 1);
        host.hostname = huge('h');
        host.vendor = huge('v');
        host.model = huge('m');
        host.serviceTitle = huge('t');
        snapshot.hosts.push_back(std::move(host));
    }
    return snapshot;
}

// Notes when the window first paints anything, and first paints with the rows listed.
class PaintWatch : public QObject {
public:
    PaintWatch(Clock::time_point start, std::function<bool()> listed)
        : m_start(start), m_listed(std::move(listed)) {}

    std::optional<double> firstPaint;
    std::optional<double> listedPaint;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const double at = milliseconds(Clock::now() - m_start);
            if (!firstPaint) {
                firstPaint = at;
            }
            if (!listedPaint && m_listed()) {
                listedPaint = at;
            }
        }
        return false;
    }

private:
    Clock::time_point m_start;
    std::function<bool()> m_listed;
};

} // namespace

int main(int argc, char** argv) {
    const bool longText = bench::hasFlag(argc, argv, "--long-text");
    const bool bonjour = bench::hasFlag(argc, argv, "--bonjour");
    const std::string pictureFile = bench::stringFlag(argc, argv, "--picture");
    const std::string hostsFlag = bench::stringFlag(argc, argv, "--hosts");
    const int hosts = hostsFlag.empty() ? 65'536 : std::stoi(hostsFlag);
    quarry::useOffscreenRendering();
    TimedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);

    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("scan.quarrydoc").toStdString();
    std::size_t expectedRows = 0;
    {
        const auto document = longText ? longTextDocument() : wideDocument(hosts);
        expectedRows = document.hosts.size();
        std::ofstream(file, std::ios::binary) << quarry::SnapshotIO::encode(document).value();
    }
    // As in a fresh process: the memory freed by writing the document is not there to reuse.
    malloc_trim(0);

    auto parts = bonjour ? bench::servicesOnParts(kFirst + 1) : quarry::AppModel::headlessParts();
    quarry::AppModel model(std::make_shared<quarry::MemoryPreferencesStore>(), bonjour,
                           std::move(parts));
    quarry::MainWindow window(model);
    window.resize(quarry::MainWindow::defaultSize);
    auto& listArea = window.content().listArea();
    auto& table = qobject_cast<quarry::DeviceList*>(&listArea.deviceList())->tableModel();

    bench::TurnProbe probe;
    const auto begin = Clock::now();
    PaintWatch watch(begin, [&] {
        return static_cast<std::size_t>(table.rowCount()) == expectedRows &&
               !listArea.showsWelcome();
    });
    app.installEventFilter(&watch);
    app.reset();
    probe.restart();
    app.recordSpans = true;
    double openCall = 0;
    std::optional<double> read;
    QObject::connect(&model.documents(), &quarry::Documents::openingFileChanged, &app, [&] {
        if (!model.documents().openingFile() && !read) {
            read = milliseconds(Clock::now() - begin);
        }
    });
    window.show();
    QTimer::singleShot(0, &model, [&] {
        const auto called = Clock::now();
        model.documents().open(file);
        openCall = milliseconds(Clock::now() - called);
        if (longText && !model.scan().hosts().all().empty()) {
            model.scan().hosts().setSelection({model.scan().hosts().all().front().id});
        }
    });
    for (int waited = 0; !watch.listedPaint && waited < 60'000; waited += 5) {
        bench::pause(5ms);
    }
    if (longText && !model.scan().hosts().all().empty() &&
        model.scan().hosts().selection().empty()) {
        model.scan().hosts().setSelection({model.scan().hosts().all().front().id});
    }
    app.recordSpans = false;
    app.removeEventFilter(&watch);
    const double busy = milliseconds(app.busy);
    const auto longest = probe.longest();
    if (!longest) {
        std::fprintf(stderr, "window_open_bench: the probe saw no turn\n");
        return 1;
    }

    QImage picture;
    const double paint = bench::timed([&] { picture = window.grab().toImage(); });
    if (!pictureFile.empty()) {
        picture.save(QString::fromStdString(pictureFile));
    }

    const int rowsListed = table.rowCount();
    // One host deleted from the middle of the list, as the Delete key does, until the table
    // has one row less and the window has painted it.
    std::optional<double> deleted;
    if (!longText && table.rowCount() > 0) {
        const auto& all = model.scan().hosts().all();
        const auto id = all[all.size() / 2].id;
        const int rowsBefore = table.rowCount();
        PaintWatch deletion(Clock::now(), [&] { return table.rowCount() == rowsBefore - 1; });
        app.installEventFilter(&deletion);
        probe.restart();
        QTimer::singleShot(0, &model, [&] { model.scan().deleteHosts({id}); });
        for (int waited = 0; !deletion.listedPaint && waited < 60'000; waited += 5) {
            bench::pause(5ms);
        }
        app.removeEventFilter(&deletion);
        if (deletion.listedPaint) {
            // Whatever the deletion left for later turns counts too.
            bench::pause(300ms);
            deleted = probe.longest();
            if (!deleted) {
                std::fprintf(stderr, "window_open_bench: the probe saw no turn\n");
                return 1;
            }
        }
    }

    // Then every host selected and removed, as Select All and Delete do: the memory the window
    // holds before and a second after, once the rows are gone.
    std::optional<std::pair<double, double>> removedAll;
    if (!longText && table.rowCount() > 0) {
        const double before = bench::residentMiB();
        std::set<quarry::Uuid> everyone;
        for (const auto& host : model.scan().hosts().all()) {
            everyone.insert(host.id);
        }
        model.scan().deleteHosts(everyone);
        for (int waited = 0; table.rowCount() > 0 && waited < 60'000; waited += 5) {
            bench::pause(5ms);
        }
        bench::pause(1000ms);
        if (table.rowCount() == 0) {
            removedAll = std::pair(before, bench::residentMiB());
        }
    }

    const double firstPaint = watch.firstPaint.value_or(-1);
    const double listed = watch.listedPaint.value_or(-1);
    const double listedAimMs = longText ? kFirstPaintAimMs : 1500;
    std::printf("case:                        %s, Bonjour %s\n",
                longText ? "2 hosts with texts of 10 MB"
                         : (std::to_string(hosts) + " hosts").c_str(),
                bonjour ? "on" : "off");
    std::printf("rows listed:                 %d of %zu\n", rowsListed, expectedRows);
    std::printf("open() returned after:       %.1f ms\n", openCall);
    std::printf("document read and decoded:   %.1f ms\n", read.value_or(openCall));
    std::printf("first paint after show:      %.1f ms (aim: under %.0f ms)\n", firstPaint,
                kFirstPaintAimMs);
    std::printf("rows listed and painted:     %.1f ms (aim: under %.0f ms)\n", listed, listedAimMs);
    std::printf("main thread until listed:    %.1f ms busy, longest turn %.1f ms\n", busy,
                *longest);
    std::printf("one paint of the window:     %.1f ms (aim: under %.0f ms)\n", paint, kPaintAimMs);
    if (!longText) {
        std::printf("one host deleted:            longest turn %.1f ms (aim: under %.0f ms)\n",
                    deleted.value_or(-1), kDeleteAimMs);
    }
    if (!longText) {
        std::printf("every host removed:          %.1f MiB resident before, %.1f MiB 1 s after\n",
                    removedAll ? removedAll->first : -1, removedAll ? removedAll->second : -1);
    }
    std::printf("peak resident memory:        %.1f MiB\n", bench::peakResidentMiB());
    const bool met = firstPaint >= 0 && firstPaint < kFirstPaintAimMs && listed >= 0 &&
                     listed < listedAimMs && paint < kPaintAimMs &&
                     (longText || (deleted && *deleted < kDeleteAimMs && removedAll));
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}
