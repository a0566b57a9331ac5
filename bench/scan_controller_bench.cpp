// The scan controller under the largest run: 65,536 host events (then as many enrichment
// events for the same addresses) fed through a scan operation of its own, no network. Every
// event delivered on the main thread is timed, which gives the main thread's total busy time
// and its longest single stall (the window cannot paint during one); peak memory comes from the
// kernel. Aims: the whole merge under 0.5 s, no stall over 16 ms. With --bonjour the controller
// runs inside an application model whose background services are on (Bonjour announcing a few
// services), so the model's Bonjour synchronisation follows the hosts.
#include "app/model/app_model.h"
#include "app/model/scan_controller.h"
#include "core/model/memory_preferences_store.h"
#include "core/model/ipv4.h"
#include "support/bench_bonjour.h"
#include "support/timed_application.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>

namespace {

using bench::Clock;
using bench::milliseconds;
using TimedApplication = bench::TimedApplication<QCoreApplication>;

constexpr int kHosts = 65'536;

std::string address(int i) {
    return quarry::IPv4::string(0x0A000000u + static_cast<std::uint32_t>(i));
}

// Discovery's records, then enrichment's for the same addresses, as the engine sends them.
void produce(std::stop_token stop, quarry::ScanEventQueue& queue) {
    using namespace quarry;
    queue.push(PhaseEvent{ScanPhase::discovery});
    for (int i = 0; i < kHosts && !stop.stop_requested(); ++i) {
        Host host;
        host.ip = address(i);
        host.rttMs = 1.25;
        host.ttl = 64;
        host.discoveredBy = Host::Discovery::icmp;
        queue.push(HostEvent{std::move(host)});
        if (i % 256 == 255) {
            queue.push(ProgressEvent{i + 1, kHosts});
        }
    }
    queue.push(PhaseEvent{ScanPhase::enrichment});
    for (int i = 0; i < kHosts && !stop.stop_requested(); ++i) {
        Host host;
        host.ip = address(i);
        host.hostname = "host-" + std::to_string(i) + ".lab";
        host.mac = "02:00:00:00:00:01";
        host.vendor = "Example Vendor";
        host.vendorStatus = VendorStatus::matched;
        queue.push(HostEvent{std::move(host)});
    }
    queue.push(DoneEvent{});
}

} // namespace

int main(int argc, char** argv) {
    TimedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    quarry::ScanController::Operations operations;
    operations.scan = [](std::vector<std::string>, quarry::ScanProfile) {
        return quarry::ScanStream(produce);
    };
    const bool bonjour = bench::hasFlag(argc, argv, "--bonjour");
    std::unique_ptr<quarry::ScanController> bare;
    std::unique_ptr<quarry::AppModel> model;
    if (bonjour) {
        auto parts = bench::servicesOnParts(0x0A000000u);
        parts.scan = std::make_unique<quarry::ScanController>(operations);
        model = std::make_unique<quarry::AppModel>(
            std::make_shared<quarry::MemoryPreferencesStore>(), true, std::move(parts));
    } else {
        bare = std::make_unique<quarry::ScanController>(operations);
    }
    quarry::ScanController& controller = bonjour ? model->scan() : *bare;
    controller.setRangeInput("10.0.0.0-10.0.255.255");
    QObject::connect(&controller, &quarry::ScanController::stateChanged, &app, [&] {
        if (controller.state().kind == quarry::ScanController::State::Kind::done) {
            app.quit();
        }
    });

    const auto begin = Clock::now();
    controller.start();
    app.exec();
    const auto wall = Clock::now() - begin;

    std::printf("Bonjour:                 %s\n", bonjour ? "on" : "off");
    std::printf("hosts listed:            %zu (alive %d)\n", controller.hosts().size(),
                controller.aliveCount());
    std::printf("host events handled:     %d\n", 2 * kHosts);
    std::printf("wall time start to done: %.1f ms\n", milliseconds(wall));
    std::printf("main-thread busy time:   %.1f ms over %ld deliveries (aim: under 500 ms)\n",
                milliseconds(app.busy), app.events);
    std::printf("longest main-thread stall: %.2f ms (aim: under 16 ms)\n",
                milliseconds(app.longest));
    std::printf("peak resident memory:    %.1f MiB\n", bench::peakResidentMiB());
    const bool met = app.busy < std::chrono::milliseconds(500) &&
                     app.longest < std::chrono::milliseconds(16) &&
                     controller.hosts().size() == kHosts;
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}
