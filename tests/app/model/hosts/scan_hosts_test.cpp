#include "app/model/hosts/scan_hosts.h"

#include "support/app_model_fixture.h"

#include <string>
#include <vector>

namespace quarry {
namespace {

using testing::AppModelTest;

// What the hosts announce of a removal, and what they hold when they announce it.
struct Heard {
    std::string signal;
    std::vector<std::size_t> positions;
    std::vector<std::string> listed;
};

class ScanHostsRemoval : public AppModelTest {
protected:
    void SetUp() override {
        startRun();
        std::vector<ScanEvent> events;
        for (const char* ip : {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"}) {
            events.emplace_back(HostEvent{aliveHost(ip)});
        }
        feed(events);
        endRun();
        before = listed();
        const auto hear = [this](const char* signal) {
            return [this, signal](const std::vector<std::size_t>& positions) {
                heard.push_back({signal, positions, listed()});
            };
        };
        ScanHosts& hosts = controller().hosts();
        QObject::connect(&hosts, &ScanHosts::hostsRemoving, &hosts, hear("removing"));
        QObject::connect(&hosts, &ScanHosts::hostsRemoved, &hosts, hear("removed"));
    }

    std::vector<std::string> listed() {
        std::vector<std::string> ips;
        for (const Host& host : controller().hosts().all()) {
            ips.push_back(host.ip);
        }
        return ips;
    }

    std::set<Uuid> idsOf(const std::vector<std::size_t>& positions) {
        std::set<Uuid> ids;
        for (const std::size_t position : positions) {
            ids.insert(controller().hosts().all().at(position).id);
        }
        return ids;
    }

    std::vector<std::string> before;
    std::vector<Heard> heard;
};

// The comparison reads the hosts that are going while they are still listed: the announcement
// comes first, with their ascending positions, before anything is taken out.
TEST_F(ScanHostsRemoval, ARemovalIsAnnouncedWhileTheHostsAreStillListed) {
    ASSERT_EQ(before.size(), 5u);
    controller().deleteHosts(idsOf({4, 0, 2}));

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].signal, "removing");
    EXPECT_EQ(heard[0].positions, (std::vector<std::size_t>{0, 2, 4}));
    EXPECT_EQ(heard[0].listed, before);
    EXPECT_EQ(heard[1].signal, "removed");
    EXPECT_EQ(heard[1].positions, (std::vector<std::size_t>{0, 2, 4}));
    EXPECT_EQ(heard[1].listed, (std::vector<std::string>{before[1], before[3]}));
}

TEST_F(ScanHostsRemoval, NothingToRemoveIsNotAnnounced) {
    controller().deleteHosts({Uuid::random()});
    controller().deleteHosts({});
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(listed(), before);
}

} // namespace
} // namespace quarry
