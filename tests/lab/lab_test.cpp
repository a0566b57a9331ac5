#include "lab/lab_env.h"

#include <fstream>
#include <string>

namespace quarry::lab {
namespace {

// The lab itself: the links, the firewall and the routing that the probes' tests rely on.
TEST(Lab, ScannerReachesEveryPingablePeerWithItsTtl) {
    QUARRY_REQUIRE_LAB();
    for (const Peer& peer : localPingablePeers()) {
        const std::string out = capture("ping -n -c 1 -W 2 " + std::string(peer.address));
        EXPECT_NE(out.find("ttl=" + std::to_string(peer.ttl) + " "), std::string::npos)
            << peer.address << ":\n"
            << out;
    }
}

TEST(Lab, QuietPeersIgnorePingButTheQuietNeighbourIsResolved) {
    QUARRY_REQUIRE_LAB();
    EXPECT_EQ(capture("ping -n -c 1 -W 1 " + std::string(kQuiet)), "");
    EXPECT_EQ(capture("ping -n -c 1 -W 1 " + std::string(kRouted)), "");
    const std::string neigh = capture("ip -4 neigh show " + std::string(kQuiet));
    EXPECT_NE(neigh.find("lladdr"), std::string::npos) << neigh;
}

TEST(Lab, RoutedPeerAcceptsTcpOnItsPort) {
    QUARRY_REQUIRE_LAB();
    const std::string probe =
        "exec 3<>/dev/tcp/" + std::string(kRouted) + "/" + std::to_string(kRoutedTcpPort);
    EXPECT_EQ(std::system(("timeout 5 bash -c '" + probe + "'").c_str()), 0);
}

TEST(Lab, ScannerDefaultsToTheRouterOnEth0) {
    QUARRY_REQUIRE_LAB();
    EXPECT_EQ(capture("ip -4 route show default"),
              "default via " + std::string(kRouter) + " dev eth0 \n");
}

TEST(Lab, PeerCommandsRunInThePeer) {
    QUARRY_REQUIRE_LAB();
    EXPECT_EQ(runInPeer("host1", "ip -4 -o addr show dev eth0 | grep -q 10.77.1.11/24"), 0);
    EXPECT_NE(runInPeer("host2", "ip -4 -o addr show dev eth0 | grep -q 10.77.1.11/24"), 0);
}

} // namespace
} // namespace quarry::lab
