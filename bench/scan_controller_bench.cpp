// The scan controller under the largest run: 65,536 host events (then as many enrichment
// events for the same addresses) fed through a scan operation of its own, no network. Every
// event delivered on the main thread is timed, which gives the main thread's total busy time
// and its longest single stall (the window cannot paint during one); peak memory comes from the
// kernel. Aims: the whole merge under 0.5 s, no stall over 16 ms. With --bonjour the controller
// runs inside an application model whose background services are on (Bonjour announcing a few
// services), so the model's Bonjour synchronisation follows the hosts.
//
// --unanswered: a quick scan of a /16 where 3 addresses answer: their records, the 65,533 others
// as the engine says them at the end of the sweep (one bare `dead` record each), then the 3
// enriched. The same figures, and the resident memory once the run is done. Aims: no stall over
// 16 ms, under 50 MiB at the peak.
//
// --port-pass HOSTS: "Select all, Scan Ports... 1-65535" over HOSTS loopback addresses
// (127.0.0.1 on), probed by the engine for a few seconds, then stopped: the resident memory
// the pass adds to the listed hosts, sampled as it runs. The pass shares one list of ports among
// its hosts, so it must grow with ports + hosts, not ports x hosts (a copy per host would be
// 256 KiB each). Aim: under 32 MiB over the listed hosts. Run it in the network jail: every
// connect goes to loopback.
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "support/bench_bonjour.h"
#include "support/timed_application.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <set>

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

constexpr int kAnswering[] = {1, 4'000, 65'000};

bool answers(int i) {
    return std::find(std::begin(kAnswering), std::end(kAnswering), i) != std::end(kAnswering);
}

// A quick /16 scan where 3 addresses answer, as the engine reports it.
void produceMostlyUnanswered(std::stop_token stop, quarry::ScanEventQueue& queue) {
    using namespace quarry;
    queue.push(PhaseEvent{ScanPhase::discovery});
    for (const int i : kAnswering) {
        Host host;
        host.ip = address(i);
        host.rttMs = 0.4;
        host.discoveredBy = Host::Discovery::icmp;
        queue.push(HostEvent{std::move(host)});
    }
    for (int i = 0; i < kHosts && !stop.stop_requested(); ++i) {
        if (!answers(i)) {
            Host host;
            host.ip = address(i);
            host.status = Host::Status::dead;
            queue.push(HostEvent{std::move(host)});
        }
    }
    queue.push(ProgressEvent{kHosts, kHosts});
    queue.push(PhaseEvent{ScanPhase::enrichment});
    for (const int i : kAnswering) {
        Host host;
        host.ip = address(i);
        host.hostname = "host-" + std::to_string(i) + ".lab";
        queue.push(HostEvent{std::move(host)});
    }
    queue.push(DoneEvent{});
}

int mostlyUnanswered(TimedApplication& app) {
    quarry::ScanController::Operations operations;
    operations.scan = [](std::vector<std::string>, quarry::ScanProfile) {
        return quarry::ScanStream(produceMostlyUnanswered);
    };
    quarry::ScanController controller(operations);
    controller.settings().setRangeInput("10.0.0.0-10.0.255.255");
    QObject::connect(&controller.progress(), &quarry::RunProgress::stateChanged, &app, [&] {
        if (controller.progress().state().kind == quarry::RunProgress::State::Kind::done) {
            app.quit();
        }
    });
    const auto begin = Clock::now();
    controller.start();
    app.exec();
    const auto wall = Clock::now() - begin;
    QCoreApplication::processEvents();
    const double peak = bench::peakResidentMiB();

    std::printf("quick /16, 3 answering:  %d alive, %d shown\n", controller.hosts().aliveCount(),
                static_cast<int>(controller.list().filteredCount()));
    std::printf("wall time start to done: %.1f ms\n", milliseconds(wall));
    std::printf("main-thread busy time:   %.1f ms over %ld deliveries\n", milliseconds(app.busy),
                app.events);
    std::printf("longest main-thread stall: %.2f ms (aim: under 16 ms)\n",
                milliseconds(app.longest));
    std::printf("resident memory when done: %.1f MiB\n", bench::residentMiB());
    std::printf("peak resident memory:    %.1f MiB (aim: under 50 MiB)\n", peak);
    const bool met = app.longest < std::chrono::milliseconds(16) && peak < 50 &&
                     controller.hosts().aliveCount() == 3;
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}

// `hosts` alive loopback addresses, as one discovery run reports them.
quarry::ScanStream loopbackHosts(int hosts) {
    return quarry::ScanStream([hosts](std::stop_token, quarry::ScanEventQueue& queue) {
        using namespace quarry;
        queue.push(PhaseEvent{ScanPhase::discovery});
        for (int i = 0; i < hosts; ++i) {
            Host host;
            host.ip = IPv4::string(0x7F000001u + static_cast<std::uint32_t>(i));
            host.rttMs = 0.05;
            host.discoveredBy = Host::Discovery::icmp;
            queue.push(HostEvent{std::move(host)});
        }
        queue.push(DoneEvent{});
    });
}

constexpr double kPortPassAimMiB = 32;
constexpr auto kPortPassSpan = std::chrono::seconds(4);

int portPass(TimedApplication& app, int hostCount) {
    quarry::ScanController::Operations operations;
    operations.scan = [hostCount](std::vector<std::string>, quarry::ScanProfile) {
        return loopbackHosts(hostCount);
    };
    quarry::ScanController controller(operations);
    controller.settings().setRangeInput("127.0.0.1-127.0.255.255");
    QObject::connect(&controller.progress(), &quarry::RunProgress::stateChanged, &app, [&] {
        if (controller.progress().state().kind == quarry::RunProgress::State::Kind::done) {
            app.quit();
        }
    });
    controller.start();
    app.exec();
    std::set<quarry::Uuid> all;
    for (const auto& host : controller.hosts().all()) {
        all.insert(host.id);
    }
    controller.hosts().setSelection(all);
    QCoreApplication::processEvents();

    std::vector<int> ports(65'535);
    for (int port = 1; port <= 65'535; ++port) {
        ports[static_cast<std::size_t>(port - 1)] = port;
    }
    const double listed = bench::residentMiB();
    double peak = listed;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &app,
                     [&] { peak = std::max(peak, bench::residentMiB()); });
    sample.start(20);
    QTimer::singleShot(kPortPassSpan, &app, &QCoreApplication::quit);
    app.reset();
    const auto begin = Clock::now();
    const double start = bench::timed([&] { controller.runPortScan(std::move(ports), false); });
    peak = std::max(peak, bench::residentMiB());
    app.exec();
    const auto progress = controller.progress().portScanStatus().progress();
    const double spent = milliseconds(Clock::now() - begin);
    controller.stop();
    const double grown = peak - listed;

    std::printf("port pass:               1-65535 over %zu hosts\n", all.size());
    std::printf("resident with hosts listed: %.1f MiB\n", listed);
    std::printf("resident during the pass: peak %.1f MiB, +%.1f MiB (%.1f KiB per host; aim: "
                "under +%.0f MiB)\n",
                peak, grown, grown * 1024 / double(all.size()), kPortPassAimMiB);
    std::printf("start of the pass:       %.1f ms on the main thread\n", start);
    std::printf("hosts probed:            %d of %d in %.1f s (longest main-thread stall %.2f ms)\n",
                progress.scanned, progress.total, spent / 1000, milliseconds(app.longest));
    const bool met = grown < kPortPassAimMiB && progress.total == int(all.size());
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    TimedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (const int hosts = bench::intFlag(argc, argv, "--port-pass", 0); hosts > 0) {
        return portPass(app, hosts);
    }
    if (bench::hasFlag(argc, argv, "--unanswered")) {
        return mostlyUnanswered(app);
    }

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
    controller.settings().setRangeInput("10.0.0.0-10.0.255.255");
    QObject::connect(&controller.progress(), &quarry::RunProgress::stateChanged, &app, [&] {
        if (controller.progress().state().kind == quarry::RunProgress::State::Kind::done) {
            app.quit();
        }
    });

    const auto begin = Clock::now();
    controller.start();
    app.exec();
    const auto wall = Clock::now() - begin;

    std::printf("Bonjour:                 %s\n", bonjour ? "on" : "off");
    std::printf("hosts listed:            %zu (alive %d)\n", controller.hosts().all().size(),
                controller.hosts().aliveCount());
    std::printf("host events handled:     %d\n", 2 * kHosts);
    std::printf("wall time start to done: %.1f ms\n", milliseconds(wall));
    std::printf("main-thread busy time:   %.1f ms over %ld deliveries (aim: under 500 ms)\n",
                milliseconds(app.busy), app.events);
    std::printf("longest main-thread stall: %.2f ms (aim: under 16 ms)\n",
                milliseconds(app.longest));
    std::printf("peak resident memory:    %.1f MiB\n", bench::peakResidentMiB());
    const bool met = app.busy < std::chrono::milliseconds(500) &&
                     app.longest < std::chrono::milliseconds(16) &&
                     controller.hosts().all().size() == kHosts;
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}
