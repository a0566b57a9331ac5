#include "core/probes/arp_lookup.h"
#include "core/probes/icmp_pinger.h"
#include "core/probes/network_interface.h"
#include "core/probes/wake_on_lan.h"

#include "core/async/stop_bridge.h"
#include "core/model/ipv4.h"
#include "lab/lab_env.h"

#include <fstream>
#include <thread>

namespace quarry {
namespace {

using namespace std::chrono_literals;

std::string macOf(std::string_view peer) {
    std::string mac = lab::capture("ip netns exec " + lab::peerNamespace(peer) +
                                   " cat /sys/class/net/eth0/address");
    while (!mac.empty() && (mac.back() == '\n' || mac.back() == ' '))
        mac.pop_back();
    return mac;
}

std::vector<std::string> wolLines() {
    std::ifstream file(lab::stateDir() + "/wol.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The capture peer writes each datagram as it comes; give it time to land, however slow.
std::vector<std::string> wolLinesAfter(std::size_t before, std::size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        auto lines = wolLines();
        if (lines.size() >= before + expected)
            return lines;
        std::this_thread::sleep_for(20ms);
    }
    return wolLines();
}

TEST(ARPLookupLab, PeerThatIgnoresPingIsListedAfterASweep) {
    QUARRY_REQUIRE_LAB();
    std::vector<std::uint32_t> addresses;
    for (std::uint32_t i = 1; i <= 254; ++i)
        addresses.push_back(*IPv4::uint32("10.77.1.0") + i);
    async::runSync(ICMPPinger::shared()->sweep(addresses, 200ms, 200, [](const auto&) {}));
    const auto result = ARPLookup::read();
    // Look-ups still running or failed for the dead addresses are no error.
    EXPECT_EQ(result.error, std::nullopt);
    ASSERT_TRUE(result.entries.contains(std::string(lab::kQuiet)));
    EXPECT_EQ(result.entries.at(std::string(lab::kQuiet)), macOf("quiet"));
    EXPECT_EQ(result.entries.at(std::string(lab::kHost1)), macOf("host1"));
    EXPECT_FALSE(result.entries.contains("10.77.1.200"));
}

TEST(NetworkInterfaceLab, TheScannerSeesItsLinkAndGateway) {
    QUARRY_REQUIRE_LAB();
    const NetworkInterfaceInfo eth0{"eth0", std::string(lab::kScanner), 24};
    EXPECT_EQ(NetworkInterface::activeInterfaces(), std::vector<NetworkInterfaceInfo>{eth0});
    EXPECT_EQ(NetworkInterface::defaultInterface(), eth0);
    EXPECT_EQ(NetworkInterface::defaultSubnet(), "10.77.1.0/24");
    EXPECT_EQ(NetworkInterface::defaultGateway(), std::string(lab::kRouter));
    EXPECT_EQ(NetworkInterface::localRanges(),
              std::vector<ScanRange>{*ScanRange::cidr("10.77.1.0/24")});
    EXPECT_EQ(NetworkInterface::ownAddresses(), std::set<std::string>{std::string(lab::kScanner)});
}

TEST(WakeOnLANLab, PeerReceivesTheExactMagicPacketOnce) {
    QUARRY_REQUIRE_LAB();
    const std::size_t before = wolLines().size();
    EXPECT_EQ(
        async::runSync(WakeOnLAN::wakeAll({"02:aa:bb:cc:dd:ee", "02:aa:bb:cc:dd:ee", "no mac"})),
        (WakeOnLAN::Counts{1, 1}));
    // A marker sent afterwards: once it is in, a second packet for the device would be too.
    ASSERT_TRUE(async::runSync(WakeOnLAN::wake("02:00:00:00:00:99")));
    const auto lines = wolLinesAfter(before, 2);
    ASSERT_EQ(lines.size(), before + 2);
    std::string hex = "ffffffffffff";
    for (int i = 0; i < 16; ++i)
        hex += "02aabbccddee";
    EXPECT_EQ(lines[before], std::string(lab::kScanner) + " " + hex);
    EXPECT_NE(lines.back().find("020000000099"), std::string::npos);
}

TEST(WakeOnLANLab, BadMacSendsNothing) {
    QUARRY_REQUIRE_LAB();
    const std::size_t before = wolLines().size();
    EXPECT_FALSE(async::runSync(WakeOnLAN::wake("01:00:5e:00:00:01")));
    EXPECT_FALSE(async::runSync(WakeOnLAN::wake("zz:zz:zz:zz:zz:zz")));
    // A marker datagram proves the capture is live and that nothing came before it.
    ASSERT_TRUE(async::runSync(WakeOnLAN::wake("02:00:00:00:00:99")));
    const auto lines = wolLinesAfter(before, 1);
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("020000000099"), std::string::npos);
}

} // namespace
} // namespace quarry
