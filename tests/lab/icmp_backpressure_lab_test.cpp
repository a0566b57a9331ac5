#include "core/probes/icmp_pinger.h"

#include "core/async/stop_bridge.h"
#include "lab/lab_env.h"

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace quarry {
namespace {

using namespace std::chrono_literals;

std::uint32_t addressOf(std::string_view text) {
    in_addr a{};
    inet_pton(AF_INET, std::string(text).c_str(), &a);
    return ntohl(a.s_addr);
}

// Holds the scanner's outgoing packets in a slow queue for the guard's lifetime: every request
// the queue holds still counts against the pinger's send buffer, as a request does that waits
// for a neighbour look-up, but no neighbour entry is made.
class SlowLink {
public:
    SlowLink() {
        m_added = lab::runInPeer("scan", "tc qdisc add dev eth0 root tbf rate 200kbit burst "
                                         "1600 limit 50mb") == 0;
    }
    ~SlowLink() { lab::runInPeer("scan", "tc qdisc del dev eth0 root"); }
    bool added() const { return m_added; }

private:
    bool m_added = false;
};

TEST(ICMPPingerLab, AFullSendBufferHoldsTheSweepBackAndEveryAddressIsSent) {
    QUARRY_REQUIRE_LAB();
    ICMPPinger* pinger = ICMPPinger::shared();
    ASSERT_NE(pinger, nullptr);
    // Far more requests than the buffer holds (at most 2 MiB, about 2,500 requests), sent four
    // times faster than the link takes them: the sweep runs seconds behind its schedule.
    std::vector<std::uint32_t> addresses;
    for (int i = 0; i < 2000; ++i) {
        addresses.push_back(addressOf(lab::kHost1));
        addresses.push_back(addressOf(lab::kHost2));
    }
    SlowLink link;
    ASSERT_TRUE(link.added());
    const auto report = async::runSync(pinger->sweep(addresses, 100ms, 250, [](const auto&) {}));
    EXPECT_EQ(report.sent, static_cast<int>(addresses.size()));
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(report.rejected, 0);
}

} // namespace
} // namespace quarry
