// The device table taking in or dropping many rows at once. Offscreen, no network; each figure
// the worst of five.
// - A search over 65,534 hosts shows a few of them, spread so that the others go and come back
//   in a given number of runs when it is typed and cleared: the table's pass (the call that
//   types or clears it) and, for the clearing, the same with the events it posted handled (the
//   paint included).
// - A saved scan of 65,534 hosts lands, its hosts restored and its list made beforehand as an
//   open does off the main thread: on an empty list, and in place of another such scan (every
//   row goes, every row comes). Timed: the hand-over (the controller taking the hosts) and the
//   device list's part of it (its handling of the list's change).
// Aim: every table pass and every hand-over under 20 ms.
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/hosts/saved_scan.h"
#include "app/model/run/scan_controller.h"
#include "app/views/appearance.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "support/timed_application.h"

#include <QApplication>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <set>

namespace {

using bench::Clock;
using bench::milliseconds;
using TimedApplication = bench::TimedApplication<QApplication>;

constexpr int kHosts = 65'534;
constexpr int kRepeats = 5;
constexpr double kPassAimMs = 20;
constexpr double kHandOverAimMs = 20;

// The hosts at `kept` are named so that the search "kept" shows them alone.
quarry::ScanSnapshot document(const std::set<int>& kept) {
    quarry::ScanSnapshot snapshot;
    snapshot.rangeInput = "10.0.0.1-10.0.255.254";
    for (int i = 0; i < kHosts; ++i) {
        quarry::Host host;
        host.ip = quarry::IPv4::string(0x0A000001u + static_cast<std::uint32_t>(i));
        host.hostname = (kept.contains(i) ? "kept-" : "host-") + std::to_string(i) + ".lab";
        host.mac = "02:00:00:00:" + std::to_string(10 + i % 89) + ":01";
        host.rttMs = (i * 37) % 2000 / 10.0;
        host.ttl = 64;
        snapshot.hosts.push_back(std::move(host));
    }
    return snapshot;
}

// Survivors spread over the middle of the list, so new rows go before, between and after them.
std::set<int> survivorsFor(int runs) {
    std::set<int> kept;
    for (int i = 1; i < runs; ++i) {
        kept.insert(static_cast<int>(static_cast<long long>(kHosts) * i / runs));
    }
    return kept;
}

// Time spent between two points of the same signal's handling.
class Stopwatch {
public:
    void start() { m_begin = Clock::now(); }
    void stop() { m_spent = milliseconds(Clock::now() - m_begin); }
    double spent() const { return m_spent; }

private:
    Clock::time_point m_begin;
    double m_spent = 0;
};

} // namespace

int main(int argc, char** argv) {
    quarry::useOffscreenRendering();
    TimedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);

    quarry::AppModel model(std::make_shared<quarry::MemoryPreferencesStore>(), false,
                           quarry::AppModel::headlessParts());
    quarry::ScanController& controller = model.scan();
    // The device list's handling of a change of the shown list: between a slot connected before
    // the list exists and one connected after it.
    Stopwatch listPart;
    QObject::connect(&controller.list(), &quarry::HostListView::filteredHostsChanged, &app,
                     [&] { listPart.start(); });
    quarry::DeviceList list(model);
    QObject::connect(&controller.list(), &quarry::HostListView::filteredHostsChanged, &app,
                     [&] { listPart.stop(); });
    list.resize(1280, 900);
    list.show();
    QApplication::processEvents();

    bool met = true;
    for (const int runs : {1, 2, 16, 64}) {
        const auto kept = survivorsFor(runs);
        controller.applySnapshot(document(kept));
        double worstRemoval = 0;
        double worstPass = 0;
        double worstWithPaint = 0;
        for (int repeat = 0; repeat < kRepeats; ++repeat) {
            const auto typed = Clock::now();
            controller.list().setSearchQuery("kept");
            worstRemoval = std::max(worstRemoval, milliseconds(Clock::now() - typed));
            QApplication::processEvents();
            if (list.tableModel().rowCount() != static_cast<int>(kept.size())) {
                std::fprintf(stderr, "the search shows %d rows, not %zu\n",
                             list.tableModel().rowCount(), kept.size());
                return 2;
            }
            const auto begin = Clock::now();
            controller.list().setSearchQuery({});
            const double pass = milliseconds(Clock::now() - begin);
            QApplication::processEvents();
            const double withPaint = milliseconds(Clock::now() - begin);
            if (list.tableModel().rowCount() != kHosts) {
                std::fprintf(stderr, "the table shows %d rows, not %d\n",
                             list.tableModel().rowCount(), kHosts);
                return 2;
            }
            worstPass = std::max(worstPass, pass);
            worstWithPaint = std::max(worstWithPaint, withPaint);
        }
        std::printf("%2d runs of rows: table pass of removal %6.1f ms, of insertion %6.1f ms, "
                    "with its events %6.1f ms\n",
                    runs, worstRemoval, worstPass, worstWithPaint);
        met = met && worstRemoval < kPassAimMs && worstPass < kPassAimMs;
    }

    controller.list().setSearchQuery({});
    const quarry::ScanSnapshot saved = document({});
    for (const bool ontoAnother : {false, true}) {
        double worstHandOver = 0;
        double worstListPart = 0;
        for (int repeat = 0; repeat < kRepeats; ++repeat) {
            if (!ontoAnother) {
                std::set<quarry::Uuid> everyHost;
                for (const quarry::Host& host : controller.hosts().all()) {
                    everyHost.insert(host.id);
                }
                controller.deleteHosts(everyHost);
                QApplication::processEvents();
            }
            auto restored = quarry::SavedScan::restoredHostsWithKeys(
                saved.hosts, controller.list().shownListRules());
            const auto begin = Clock::now();
            controller.applySnapshot(saved, std::move(restored), std::nullopt);
            const double handOver = milliseconds(Clock::now() - begin);
            QApplication::processEvents();
            if (list.tableModel().rowCount() != kHosts) {
                std::fprintf(stderr, "the table shows %d rows, not %d\n",
                             list.tableModel().rowCount(), kHosts);
                return 2;
            }
            worstHandOver = std::max(worstHandOver, handOver);
            worstListPart = std::max(worstListPart, listPart.spent());
        }
        std::printf("a saved scan lands %s: hand-over %6.1f ms, the device list's part %6.1f ms\n",
                    ontoAnother ? "in place of another" : "on an empty list ", worstHandOver,
                    worstListPart);
        met = met && worstHandOver < kHandOverAimMs;
    }
    std::printf("%s\n", met ? "aim met" : "AIM NOT MET");
    return met ? 0 : 1;
}
