// The device table taking in many new rows at once, as when a saved scan lands on a list that
// already shows a few of its hosts: 65,534 hosts, of which a few are shown first (a search),
// spread so that the others come back in a given number of runs when the search is cleared.
// Timed, the worst of five: the table's pass (the call that clears the search) and the same
// with the events it posted handled (the paint included). Offscreen, no network.
// Aim: the table's pass under 20 ms for every number of runs.
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/scan_controller.h"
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

} // namespace

int main(int argc, char** argv) {
    quarry::useOffscreenRendering();
    TimedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);

    quarry::AppModel model(std::make_shared<quarry::MemoryPreferencesStore>(), false,
                           quarry::AppModel::headlessParts());
    quarry::ScanController& controller = model.scan();
    quarry::DeviceList list(model);
    list.resize(1280, 900);
    list.show();
    QApplication::processEvents();

    bool met = true;
    for (const int runs : {1, 2, 16, 64}) {
        const auto kept = survivorsFor(runs);
        controller.applySnapshot(document(kept));
        double worstPass = 0;
        double worstWithPaint = 0;
        for (int repeat = 0; repeat < kRepeats; ++repeat) {
            controller.list().setSearchQuery("kept");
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
        std::printf("%2d runs of new rows: table pass %6.1f ms, with its events %6.1f ms\n", runs,
                    worstPass, worstWithPaint);
        met = met && worstPass < kPassAimMs;
    }
    std::printf("%s\n", met ? "aim met" : "AIM NOT MET");
    return met ? 0 : 1;
}
