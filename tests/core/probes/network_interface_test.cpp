#include "core/probes/network_interface.h"

#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace quarry {
namespace {

using Info = NetworkInterfaceInfo;

TEST(NetworkInterface, ScannableNamesAndPrefixes) {
    const std::vector<Info> active{
        {"eth0", "10.0.0.2", 24},       {"enp3s0", "10.0.1.2", 16},    {"wlp2s0", "10.0.2.2", 30},
        {"br0", "10.0.3.2", 24},        {"wg0", "10.0.4.2", 24},       {"tun0", "10.0.5.2", 24},
        {"bond0", "10.0.6.2", 24},      {"eth1", "10.0.7.2", 31},      {"eth2", "10.0.8.2", 32},
        {"eth3", "10.0.9.2", 8},        {"docker0", "172.17.0.1", 16}, {"veth12", "10.1.0.2", 24},
        {"virbr0", "192.168.122.1", 24}};
    std::vector<std::string> names;
    for (const Info& info : NetworkInterface::scannable(active))
        names.push_back(info.name);
    EXPECT_EQ(names, (std::vector<std::string>{"eth0", "enp3s0", "wlp2s0", "br0", "wg0", "tun0",
                                               "bond0"}));
}

TEST(NetworkInterface, DefaultIsTheInterfaceOfTheDefaultRoute) {
    const std::vector<Info> scannable{{"wg0", "10.8.0.2", 24}, {"wlp2s0", "192.168.1.20", 24}};
    EXPECT_EQ(NetworkInterface::pickDefault(scannable, "wlp2s0")->name, "wlp2s0");
    EXPECT_EQ(NetworkInterface::pickDefault(scannable, std::nullopt)->name, "wg0");
    EXPECT_EQ(NetworkInterface::pickDefault(scannable, "docker0")->name, "wg0");
    EXPECT_FALSE(NetworkInterface::pickDefault({}, "eth0"));
}

TEST(NetworkInterface, SubnetAndCidr) {
    EXPECT_EQ(NetworkInterface::subnet({"eth0", "192.168.1.23", 24}), "192.168.1.0/24");
    EXPECT_EQ(NetworkInterface::subnet({"eth0", "10.1.2.3", 16}), "10.1.0.0/16");
    EXPECT_EQ(NetworkInterface::subnet({"eth0", "10.1.2.3", 0}), "0.0.0.0/0");
    EXPECT_EQ(NetworkInterface::subnet({"eth0", "not an address", 24}), std::nullopt);
    EXPECT_EQ((Info{"eth0", "not an address", 24}).cidr(), "not an address/24");
    EXPECT_EQ((Info{"eth0", "10.1.2.3", 30}).cidr(), "10.1.2.0/30");
}

TEST(NetworkInterface, KindsFollowTheName) {
    MemoryPreferencesStore store;
    Localization::set(AppLanguage::fr, store, false);
    EXPECT_EQ((Info{"br0", "", 24}).kindLabel(), "Pont");
    Localization::set(AppLanguage::en, store, false);
    EXPECT_EQ((Info{"br0", "", 24}).kindLabel(), "Bridge");
    EXPECT_EQ((Info{"ppp0", "", 24}).kindLabel(), "VPN");
    EXPECT_EQ((Info{"wg0", "", 24}).kindLabel(), "VPN");
    EXPECT_EQ((Info{"enp3s0", "", 24}).kindLabel(), "Ethernet / Wi-Fi");
    EXPECT_TRUE((Info{"wlan0", "", 24}).isWiFi());
    EXPECT_FALSE((Info{"eth0", "", 24}).isWiFi());
    EXPECT_FALSE((Info{"eth0", "", 24}).isVPN());
}

TEST(NetworkInterface, DefaultRouteFromTheKernelTable) {
    const std::string heading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask"
                                "\t\tMTU\tWindow\tIRTT\n";
    const std::string dhcp = "wlp2s0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n";
    const std::string wired = "eth0\t00000000\t01000A0A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string subnet = "eth0\t00000A0A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    struct Case {
        const char* name;
        std::string table;
        std::optional<std::string> gateway;
        std::optional<std::string> device;
    };
    const std::vector<Case> cases{
        {"one default route", heading + subnet + dhcp, "192.168.1.1", "wlp2s0"},
        {"the lowest metric wins", heading + dhcp + wired, "10.10.0.1", "eth0"},
        {"the first of equal metrics",
         heading + wired + "eth1\t00000000\t01000B0A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "10.10.0.1", "eth0"},
        {"a device route has no gateway",
         heading + "wg0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n" + wired,
         std::nullopt, "wg0"},
        {"routes that are down or refuse are not taken",
         heading + "eth1\t00000000\t01000B0A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" +
             "*\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n" + dhcp,
         "192.168.1.1", "wlp2s0"},
        {"no default route", heading + subnet, std::nullopt, std::nullopt},
        {"malformed rows",
         heading + "eth0\t0000000G\t01000A0A\t0003\t0\t0\t0\t00000000\n" +
             "eth0\t00000000\t01000A0A\n",
         std::nullopt, std::nullopt},
        {"empty", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto route = NetworkInterface::parseRouteTable(c.table);
        EXPECT_EQ(route.gateway, c.gateway) << c.name;
        EXPECT_EQ(route.device, c.device) << c.name;
    }
}

std::atomic<int> childrenEnded{0};

TEST(NetworkInterface, ReadsStartNoProcess) {
    // A window reads these on its own thread: a child process could block it for seconds.
    struct sigaction counting {};
    counting.sa_handler = [](int) { ++childrenEnded; };
    sigemptyset(&counting.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGCHLD, &counting, &previous), 0);
    NetworkInterface::defaultGateway();
    NetworkInterface::defaultInterface();
    NetworkInterface::scannableInterfaces();
    sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(childrenEnded, 0);
}

TEST(NetworkInterface, LoopbackIsNeverActive) {
    for (const Info& info : NetworkInterface::activeInterfaces()) {
        EXPECT_NE(info.name, "lo");
        EXPECT_NE(info.ipv4.rfind("127.", 0), 0u);
    }
}

} // namespace
} // namespace quarry
