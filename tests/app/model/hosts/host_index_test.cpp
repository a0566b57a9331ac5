#include "app/model/hosts/host_index.h"

#include "app/model/list/removed_positions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarry {
namespace {

Host host(std::string ip) {
    Host made;
    made.ip = std::move(ip);
    return made;
}

// Every host of `hosts` is found at its position under its address and its id.
void expectEachFound(const HostIndex& index, const std::vector<Host>& hosts) {
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        EXPECT_EQ(index.position(hosts[i].ip), i) << hosts[i].ip;
        EXPECT_EQ(index.position(hosts[i].id), i) << hosts[i].ip;
    }
}

TEST(HostIndex, FindsAnAddressOnlyAsItIsWritten) {
    const std::vector<Host> hosts{host("10.0.0.1"), host("010.0.0.1"), host("printer"),
                                  host("255.255.255.255")};
    const auto index = HostIndex::of(hosts);
    expectEachFound(index, hosts);
    EXPECT_TRUE(index.isExact());
    EXPECT_EQ(index.position("10.0.0.2"), std::nullopt);
    EXPECT_EQ(index.position("10.0.0.01"), std::nullopt);
    EXPECT_EQ(index.position(Uuid::random()), std::nullopt);
}

TEST(HostIndex, FindsTheLaterOfTwoHostsThatShareAnAddressOrAnId) {
    auto hosts = std::vector<Host>{host("10.0.0.1"), host("10.0.0.1"), host("odd"), host("odd")};
    const auto index = HostIndex::of(hosts);
    EXPECT_EQ(index.position("10.0.0.1"), 1u);
    EXPECT_EQ(index.position("odd"), 3u);
    EXPECT_FALSE(index.isExact());

    auto sameId = std::vector<Host>{host("10.0.0.1"), host("10.0.0.2")};
    auto other = HostIndex::of(sameId);
    other.idChanged(sameId[1].id, sameId[0].id, 1);
    EXPECT_EQ(other.position(sameId[0].id), 1u);
    EXPECT_EQ(other.position(sameId[1].id), std::nullopt);
    EXPECT_FALSE(other.isExact());
}

// Numbers run out after three here: the fourth host listed numbers the others again.
TEST(HostIndex, FollowsRemovalsAndNumbersAgainWhenItsNumbersRunOut) {
    std::vector<Host> hosts{host("10.0.0.1"), host("10.0.0.2"), host("other")};
    HostIndex index(3);
    for (const Host& listed : hosts) {
        index.append(listed);
    }
    const Host removed = hosts[1];
    const std::vector<std::size_t> second{1};
    const RemovedPositions positions(second);
    index.remove(hosts, positions);
    positions.eraseFrom(hosts);
    expectEachFound(index, hosts);

    hosts.push_back(host("10.0.0.4"));
    index.append(hosts.back());
    hosts.push_back(host("10.0.0.2"));
    index.append(hosts.back());
    expectEachFound(index, hosts);
    EXPECT_EQ(index.position(removed.id), std::nullopt);
    EXPECT_TRUE(index.isExact());
}

} // namespace
} // namespace quarry

namespace quarry {
namespace {

// A label follows the MAC in any written form: the hosts that share one are found whatever
// form each holds, and follow removals and MACs learned later.
TEST(HostIndex, FindsTheHostsThatShareAMacInAnyWrittenForm) {
    const auto withMac = [](std::string ip, std::optional<std::string> mac) {
        Host made = host(std::move(ip));
        made.mac = std::move(mac);
        return made;
    };
    std::vector<Host> hosts{
        withMac("10.0.0.1", "0a:1b:2c:3d:4e:5f"), withMac("10.0.0.2", "0A-1B-2C-3D-4E-5F"),
        withMac("10.0.0.3", std::nullopt),        withMac("10.0.0.4", "not a mac"),
        withMac("10.0.0.5", "0a:1b:2c:3d:4e:50"), withMac("10.0.0.6", "0a1b.2c3d.4e5f")};
    auto index = HostIndex::of(hosts);
    const struct {
        const char* mac;
        std::vector<std::size_t> positions;
    } cases[] = {
        {"0a:1b:2c:3d:4e:5f", {0, 1, 5}}, {"0a1b2c3d4e5f", {0, 1, 5}},
        {"0a:1b:2c:3d:4e:50", {4}},       {"not a mac", {}},
        {"00:00:00:00:00:00", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(index.positionsOfMac(c.mac), c.positions) << c.mac;
    }

    const std::vector<std::size_t> gone{1};
    index.remove(hosts, RemovedPositions(gone));
    index.macChanged("0a:1b:2c:3d:4e:5f", 1); // the host without one, now at 1, learns it
    index.macChanged(std::nullopt, 3);        // the other MAC, now at 3, goes
    EXPECT_EQ(index.positionsOfMac("0a:1b:2c:3d:4e:5f"), (std::vector<std::size_t>{0, 1, 4}));
    EXPECT_EQ(index.positionsOfMac("0a:1b:2c:3d:4e:50"), std::vector<std::size_t>{});
}

} // namespace
} // namespace quarry
