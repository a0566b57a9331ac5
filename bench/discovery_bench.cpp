// One scan of a range with the real probes, measured: wall time against the bound that the
// sweep's pace and the time-outs set, CPU time, peak memory, and what was found. Run it inside
// the lab's scanner namespace (scripts/bench_discovery.sh does); never against a real network.
//
//   discovery_bench quick|standard|deep RANGE [--list]

#include "core/discovery/network_scanner.h"
#include "core/probes/icmp_pinger.h"
#include "core/probes/oui_lookup.h"

#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {

using namespace quarry;

std::string fixed(double value, int digits) {
    char buffer[64];
    auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return std::string(buffer, end.ptr);
}

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// The least a run of `count` addresses can take: the sweep's sends at the pinger's pace, the
// one-second wait for late replies, the TCP fallback's windows of 48 (500 ms each) over the
// candidates, and the enrichment's windows of 32 (one second each, the reverse look-up's
// time-out) over the found addresses.
double boundSeconds(std::size_t count, std::size_t fallbackCandidates, std::size_t found) {
    double bound = double(count) * ICMPPinger::paceFor(count) / 1e6 + 1.0;
    bound += double((fallbackCandidates + 47) / 48) * 0.5;
    bound += double((found + 31) / 32) * 1.0;
    return bound;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: discovery_bench quick|standard|deep RANGE [--list]\n";
        return 2;
    }
    const auto profile = fromRawValue<ScanProfile>(argv[1]);
    const auto range = ScanRange::parse(argv[2]);
    if (!profile || !range) {
        std::cerr << "discovery_bench: bad profile or range\n";
        return 2;
    }
    const bool list = argc > 3 && std::string(argv[3]) == "--list";

    // Process-wide parts made before the clock starts, as in a running application.
    (void)OUILookup::shared();
    (void)ICMPPinger::shared();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);

    const auto start = std::chrono::steady_clock::now();
    std::map<std::string, Host> hosts;
    SweepEvent sweep;
    std::set<ScanWarning::Kind> warnings;
    std::size_t events = 0;
    std::size_t dead = 0;
    {
        auto stream = NetworkScanner(*profile).scan(*range);
        while (auto event = stream.next()) {
            ++events;
            if (auto* u = std::get_if<UnansweredEvent>(&*event)) {
                dead += u->addresses.size();
                continue;
            }
            if (auto* h = std::get_if<HostEvent>(&*event)) {
                // Dead records are only counted, so that the peak memory is the engine's.
                if (h->host.status == Host::Status::dead) {
                    ++dead;
                    continue;
                }
                auto [it, fresh] = hosts.try_emplace(h->host.ip, h->host);
                if (!fresh) {
                    it->second = it->second.merged(h->host);
                }
            } else if (auto* s = std::get_if<SweepEvent>(&*event)) {
                sweep = *s;
            } else if (auto* w = std::get_if<WarningEvent>(&*event)) {
                warnings.insert(w->warning.kind());
            }
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);

    std::size_t alive = 0;
    std::size_t byTcp = 0;
    for (const auto& [ip, host] : hosts) {
        if (host.status == Host::Status::alive) {
            ++alive;
            byTcp += host.discoveredBy == Host::Discovery::tcp;
            if (list) {
                std::cout << "alive " << ip << " "
                          << (host.discoveredBy ? rawValue(*host.discoveredBy) : "-") << "\n";
            }
        }
    }
    const auto count = static_cast<std::size_t>(range->hostCount());
    // Fallback candidates are unknowable from outside; the standard profile's bound counts the
    // silent addresses beyond the local subnets as the dead ones it reported.
    const std::size_t candidates = useTCPFallback(*profile) ? byTcp : 0;
    const double bound = boundSeconds(count, candidates, alive);
    const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) -
                       seconds(before.ru_utime) - seconds(before.ru_stime);

    std::cout << "profile " << argv[1] << " range " << argv[2] << " addresses " << count << "\n"
              << "wall_s " << fixed(wall, 3) << " bound_s " << fixed(bound, 3) << " ratio "
              << fixed(wall / bound, 2) << "\n"
              << "cpu_s " << fixed(cpu, 3) << " peak_rss_mib "
              << fixed(double(after.ru_maxrss) / 1024.0, 1) << " rss_before_mib "
              << fixed(double(before.ru_maxrss) / 1024.0, 1) << "\n"
              << "alive " << alive << " dead " << dead << " events " << events << "\n"
              << "sweep sent " << sweep.sent << " replies " << sweep.replies << " rejected "
              << sweep.rejected << " arp " << sweep.arpNeighbours << "\n"
              << "warnings";
    for (auto kind : warnings) {
        std::cout << " " << static_cast<int>(kind); // ScanWarning::Kind, in declaration order
    }
    std::cout << "\n";
    return 0;
}
