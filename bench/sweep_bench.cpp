// The ICMP sweep's own overhead: a sweep of N addresses at the default pace cannot end before
// N x pace + the reply time-out; this measures how close to that bound it ends and how much CPU
// it takes. Run it inside the network lab (bench/run_sweep_bench.sh), never elsewhere.
//
//   sweep_bench FIRST_ADDRESS COUNT [REPLY_TIMEOUT_MS]
#include "core/async/stop_bridge.h"
#include "core/model/ipv4.h"
#include "core/probes/icmp_pinger.h"

#include <sys/resource.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

struct Cpu {
    double user;
    double system;
};

// The whole process: the sweeping thread and the pinger's receive thread. System time includes
// the lab's own packet path (veth, bridge, router), which runs in the sender's context.
Cpu cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

std::string fixed(double value, int digits) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits).ptr;
    return std::string(buffer, end);
}

} // namespace

int main(int argc, char** argv) {
    using namespace quarry;
    if (argc < 3) {
        std::fputs("usage: sweep_bench FIRST_ADDRESS COUNT [REPLY_TIMEOUT_MS]\n", stderr);
        return 2;
    }
    const auto first = IPv4::uint32(argv[1]);
    std::size_t count = 0;
    std::from_chars(argv[2], argv[2] + std::string_view(argv[2]).size(), count);
    int replyTimeoutMs = 1000;
    if (argc > 3)
        std::from_chars(argv[3], argv[3] + std::string_view(argv[3]).size(), replyTimeoutMs);
    if (!first || count == 0) {
        std::fputs("sweep_bench: bad address or count\n", stderr);
        return 2;
    }
    ICMPPinger* pinger = ICMPPinger::shared();
    if (!pinger) {
        std::fprintf(stderr, "sweep_bench: no ICMP socket: %s\n",
                     ICMPPinger::sharedError()->description().c_str());
        return 1;
    }
    std::vector<std::uint32_t> addresses;
    for (std::size_t i = 0; i < count; ++i)
        addresses.push_back(*first + static_cast<std::uint32_t>(i));

    std::atomic<int> replies{0};
    const Cpu cpuBefore = cpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    const auto report = async::runSync(pinger->sweep(
        addresses, std::chrono::milliseconds(replyTimeoutMs), std::nullopt,
        [&replies](const ICMPPinger::Reply&) { ++replies; }));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const Cpu cpuAfter = cpuSeconds();
    const double user = cpuAfter.user - cpuBefore.user;
    const double system = cpuAfter.system - cpuBefore.system;
    const double cpu = user + system;
    const double bound =
        static_cast<double>(count) * ICMPPinger::paceFor(count) / 1e6 + replyTimeoutMs / 1000.0;

    std::printf("sweep %zu addresses from %s: pace %u us, sent %d, rejected %d, failed %d, "
                "replies %d\n",
                count, argv[1], ICMPPinger::paceFor(count), report.sent, report.rejected,
                report.failed, report.replies);
    std::printf("  wall %s s, bound %s s, ratio %s, cpu %s s user + %s s sys (%s %% of wall)\n",
                fixed(wall, 3).c_str(), fixed(bound, 3).c_str(), fixed(wall / bound, 4).c_str(),
                fixed(user, 3).c_str(), fixed(system, 3).c_str(),
                fixed(100.0 * cpu / wall, 2).c_str());
    return 0;
}
