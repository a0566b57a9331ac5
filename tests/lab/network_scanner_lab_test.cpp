#include "core/discovery/network_scanner.h"

#include "core/async/stop_bridge.h"
#include "core/probes/network_interface.h"
#include "lab/lab_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace quarry {
namespace {

using namespace std::chrono_literals;

constexpr const char* kVendor = "10.77.1.60";
constexpr const char* kNbns = "10.77.1.21";
constexpr const char* kDeadLocal = "10.77.1.69";
constexpr const char* kDeadRouted = "10.77.2.69";

// What a consumer holds after a scan: every host folded with merged(), the count of host
// events per address and status, the warnings, the sweep summary.
struct Outcome {
    std::vector<ScanEvent> events;
    std::map<std::string, Host> hosts;
    std::map<std::string, int> deadEvents;
    std::vector<ScanWarning::Kind> warnings;
    std::optional<SweepEvent> sweep;

    const Host& host(std::string_view ip) const { return hosts.at(std::string(ip)); }
    // Folds in one record, counting the dead ones.
    void take(const Host& record) {
        auto [it, fresh] = hosts.try_emplace(record.ip, record);
        if (!fresh) {
            it->second = it->second.merged(record);
        }
        if (record.status == Host::Status::dead) {
            ++deadEvents[record.ip];
        }
    }
};

Outcome fold(ScanStream stream) {
    Outcome out;
    while (auto event = stream.next()) {
        if (auto* h = std::get_if<HostEvent>(&*event)) {
            out.take(h->host);
        } else if (auto* u = std::get_if<UnansweredEvent>(&*event)) {
            for (const std::uint32_t address : u->addresses) {
                out.take(UnansweredEvent::record(address));
            }
        } else if (auto* w = std::get_if<WarningEvent>(&*event)) {
            out.warnings.push_back(w->warning.kind());
        } else if (auto* s = std::get_if<SweepEvent>(&*event)) {
            out.sweep = *s;
        }
        out.events.push_back(std::move(*event));
    }
    return out;
}

std::vector<std::string> labTargets() {
    return {std::string(lab::kRouter),
            std::string(lab::kScanner),
            std::string(lab::kHost1),
            std::string(lab::kHost2),
            std::string(lab::kTtl128),
            std::string(lab::kQuiet),
            kNbns,
            kVendor,
            std::string(lab::kRouted),
            kDeadLocal,
            kDeadLocal,
            kDeadRouted};
}

std::size_t entriesIn(const char* folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

int sh(const std::string& line) {
    return std::system(line.c_str());
}

TEST(NetworkScannerLab, StandardScanFindsEveryKindOfPeer) {
    QUARRY_REQUIRE_LAB();
    const Outcome out = fold(NetworkScanner(ScanProfile::standard).scan(labTargets()));
    ASSERT_FALSE(out.events.empty());
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(out.events.back()));

    const Host& host1 = out.host(lab::kHost1);
    EXPECT_EQ(host1.status, Host::Status::alive);
    EXPECT_EQ(host1.discoveredBy, Host::Discovery::icmp);
    EXPECT_EQ(host1.ttl, 64);
    EXPECT_TRUE(host1.mac.has_value());
    EXPECT_EQ(out.host(lab::kTtl128).ttl, 128);

    const Host& quiet = out.host(lab::kQuiet);
    EXPECT_EQ(quiet.status, Host::Status::alive);
    EXPECT_EQ(quiet.discoveredBy, Host::Discovery::arp);
    EXPECT_TRUE(quiet.mac.has_value());
    EXPECT_FALSE(quiet.ttl.has_value());

    const Host& self = out.host(lab::kScanner);
    EXPECT_EQ(self.role, Host::Role::thisMac);
    EXPECT_EQ(self.hostname, LocalMachine::hostName());
    EXPECT_EQ(out.host(lab::kRouter).role, Host::Role::gateway);

    const Host& routed = out.host(lab::kRouted);
    EXPECT_EQ(routed.status, Host::Status::alive);
    EXPECT_EQ(routed.discoveredBy, Host::Discovery::tcp);
    EXPECT_FALSE(routed.ttl.has_value());
    EXPECT_FALSE(routed.mac.has_value()) << "beyond the router: no neighbour entry";

    EXPECT_EQ(host1.hostname, "host1.lab.test");
    const Host& nbns = out.host(kNbns);
    EXPECT_EQ(nbns.netbiosName, "LABPC-21");
    EXPECT_EQ(nbns.workgroup, "LABGROUP");

    const Host& vendor = out.host(kVendor);
    EXPECT_EQ(vendor.mac, "00:1b:21:77:01:60");
    EXPECT_EQ(vendor.vendor, "Intel Corporate");
    EXPECT_EQ(vendor.vendorStatus, VendorStatus::matched);

    EXPECT_EQ(out.host(kDeadLocal).status, Host::Status::dead);
    EXPECT_EQ(out.deadEvents.at(kDeadLocal), 2) << "once per occurrence";
    EXPECT_EQ(out.deadEvents.at(kDeadRouted), 1);
    EXPECT_EQ(out.deadEvents.size(), 2u);
    EXPECT_TRUE(out.warnings.empty());
    ASSERT_TRUE(out.sweep.has_value());
    EXPECT_EQ(out.sweep->sent, 12);
    EXPECT_EQ(out.sweep->rejected, 0);
}

TEST(NetworkScannerLab, QuickScanLeavesTheRoutedHostDeadAndAsksNoNetBIOS) {
    QUARRY_REQUIRE_LAB();
    const Outcome out = fold(NetworkScanner(ScanProfile::quick).scan(labTargets()));
    EXPECT_EQ(out.host(lab::kRouted).status, Host::Status::dead);
    EXPECT_EQ(out.host(lab::kQuiet).status, Host::Status::alive);
    EXPECT_FALSE(out.host(kNbns).netbiosName.has_value());
    EXPECT_EQ(out.host(lab::kHost1).hostname, "host1.lab.test");
}

TEST(NetworkScannerLab, DroppingTheStreamLeavesNoThreadOrSocket) {
    QUARRY_REQUIRE_LAB();
    fold(NetworkScanner(ScanProfile::quick).scan({std::string(lab::kHost1)})); // warm-up
    const std::size_t threads = entriesIn("/proc/self/task");
    const std::size_t fds = entriesIn("/proc/self/fd");
    {
        // A standard scan of the routed subnet spends its time in the TCP fallback.
        std::vector<std::string> routed;
        for (int i = 100; i < 200; ++i) {
            routed.push_back("10.77.2." + std::to_string(i));
        }
        auto stream = NetworkScanner(ScanProfile::standard).scan(routed);
        for (int seen = 0; seen < 3; ++seen) {
            ASSERT_TRUE(stream.next().has_value());
        }
    }
    EXPECT_EQ(entriesIn("/proc/self/task"), threads);
    EXPECT_EQ(entriesIn("/proc/self/fd"), fds);
}

TEST(NetworkScannerLab, SingleAddressDiscoveryUsesTheRightProbe) {
    QUARRY_REQUIRE_LAB();
    struct Case {
        std::string ip;
        bool useTCPFallback;
        std::optional<Host::Discovery> via;
    };
    const std::vector<Case> cases{
        {std::string(lab::kHost1), true, Host::Discovery::icmp},
        {std::string(lab::kQuiet), true, Host::Discovery::arp},
        {std::string(lab::kRouted), true, Host::Discovery::tcp},
        {std::string(lab::kRouted), false, std::nullopt},
        {kDeadRouted, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = async::runSync(NetworkScanner::discover(c.ip, c.useTCPFallback));
        EXPECT_EQ(result ? std::optional(result->via) : std::nullopt, c.via) << c.ip;
    }
    const auto echo = async::runSync(NetworkScanner::ping(std::string(lab::kTtl128), 1s));
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(echo->ttl, 128);
    EXPECT_GT(echo->rttMs.value_or(0), 0.0);
}

TEST(NetworkScannerLab, RefusedSendsWarnThatTheLocalNetworkIsDenied) {
    QUARRY_REQUIRE_LAB();
    ASSERT_EQ(sh("nft -f - <<'EOF'\n"
                 "table ip qmpipeline {\n"
                 "  chain out { type filter hook output priority 0; policy accept;\n"
                 "    icmp type echo-request drop; }\n"
                 "}\nEOF"),
              0);
    const Outcome out = fold(NetworkScanner(ScanProfile::quick)
                                 .scan({std::string(lab::kHost1), std::string(lab::kHost2)}));
    sh("nft delete table ip qmpipeline");
    ASSERT_TRUE(out.sweep.has_value());
    EXPECT_EQ(out.sweep->rejected, 2);
    EXPECT_EQ(
        std::count(out.warnings.begin(), out.warnings.end(), ScanWarning::Kind::localNetworkDenied),
        1);
}

TEST(NetworkScannerLab, AnEmptyNeighbourTableWarns) {
    QUARRY_REQUIRE_LAB();
    // This machine's own address answers through loopback and leaves no neighbour entry, but a
    // peer's ARP request can put one back at any moment: the warning must follow the table.
    bool sawEmpty = false;
    for (int attempt = 0; attempt < 5 && !sawEmpty; ++attempt) {
        ASSERT_EQ(sh("ip neigh flush all"), 0);
        const Outcome out =
            fold(NetworkScanner(ScanProfile::quick).scan({std::string(lab::kScanner)}));
        EXPECT_EQ(out.host(lab::kScanner).role, Host::Role::thisMac);
        ASSERT_TRUE(out.sweep.has_value());
        sawEmpty = out.sweep->arpNeighbours == 0;
        EXPECT_EQ(out.warnings, sawEmpty ? std::vector{ScanWarning::Kind::arpEmpty}
                                         : std::vector<ScanWarning::Kind>{});
    }
    EXPECT_TRUE(sawEmpty);
}

TEST(NetworkScannerLab, AnUnreadableNeighbourTableWarnsButStillCounts) {
    QUARRY_REQUIRE_LAB();
    // One address listed on two links with two MAC addresses: the reader drops it and says so.
    ASSERT_EQ(
        sh("ip link add qmarp0 type veth peer name qmarp1 && ip link set qmarp0 up && "
           "ip neigh replace 10.77.1.240 lladdr 02:00:00:00:00:01 dev qmarp0 nud permanent && "
           "ip neigh replace 10.77.1.240 lladdr 02:00:00:00:00:02 dev eth0 nud permanent"),
        0);
    const Outcome out =
        fold(NetworkScanner(ScanProfile::quick).scan({std::string(lab::kQuiet), "10.77.1.240"}));
    sh("ip neigh del 10.77.1.240 dev eth0; ip link del qmarp0");
    EXPECT_EQ(out.warnings, std::vector{ScanWarning::Kind::arpFailed});
    // The rest of the table still counts: the quiet peer is found through it.
    EXPECT_EQ(out.host(lab::kQuiet).discoveredBy, Host::Discovery::arp);
    EXPECT_EQ(out.host("10.77.1.240").status, Host::Status::dead);
}

TEST(NetworkScannerLab, WithoutAnIcmpSocketTheFallbackCoversTheLocalSubnet) {
    QUARRY_REQUIRE_LAB();
    // The pinger is made once per process: look from a fresh one, with ICMP sockets refused.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(sh("ip neigh flush all"), 0);
    ASSERT_EQ(sh("sysctl -qw net.ipv4.ping_group_range='1 0'"), 0);
    EXPECT_EXIT(
        {
            const Outcome out = fold(
                NetworkScanner(ScanProfile::standard).scan({std::string(lab::kHost1), kVendor}));
            const bool warned =
                out.warnings.size() == 1 && out.warnings[0] == ScanWarning::Kind::icmpUnavailable;
            // Inside the local subnet, only the fallback can find a peer that drops ping and
            // was never sent to; this one accepts on 445.
            const bool tcp = out.host(kVendor).discoveredBy == Host::Discovery::tcp;
            _exit(warned && tcp ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    sh("sysctl -qw net.ipv4.ping_group_range='0 2147483647'");
}

} // namespace
} // namespace quarry
