#include "app_model_fixture.h"

namespace quarry::testing {
namespace {

class BonjourSyncTest : public AppModelTest {
protected:
    BonjourSyncTest() {
        servicesOn = true;
        model();
        settle();
    }

    // Announces a screen-sharing instance at ip and answers its resolution.
    void advertise(const std::string& instance, const std::string& ip) {
        bonjour.announce("_rfb._tcp", instance);
        settle();
        const auto id = bonjour.pending(instance);
        ASSERT_TRUE(id) << instance;
        bonjour.complete(*id, ResolvedEndpoint{ip, 5900});
        settle();
    }

    Host host(const std::string& ip) { return controller().host(ip).value_or(Host{}); }
};

TEST_F(BonjourSyncTest, BrowserFindingsReachAliveHostsWithoutAnyScanEvent) {
    startRun();
    feed({HostEvent{aliveHost("10.0.0.5")}});
    Host silent = aliveHost("10.0.0.6");
    silent.status = Host::Status::dead;
    feed({HostEvent{silent}});
    endRun();

    advertise("Studio Mac", "10.0.0.5");
    advertise("Backup Box", "10.0.0.6");

    EXPECT_FALSE(host("10.0.0.5").services.empty());
    EXPECT_EQ(host("10.0.0.5").bonjourName, "Studio Mac");
    EXPECT_TRUE(host("10.0.0.6").services.empty()) << "a host that did not answer keeps its fields";
    EXPECT_EQ(host("10.0.0.6").bonjourName, std::nullopt);
}

TEST_F(BonjourSyncTest, AWithdrawnServiceLeavesTheListButNotTheName) {
    startRun();
    feed({HostEvent{aliveHost("10.0.0.5")}});
    endRun();
    advertise("Studio Mac", "10.0.0.5");
    ASSERT_FALSE(host("10.0.0.5").services.empty());

    bonjour.withdraw("_rfb._tcp", "Studio Mac");
    settle();
    EXPECT_TRUE(host("10.0.0.5").services.empty());
    EXPECT_EQ(host("10.0.0.5").bonjourName, "Studio Mac");
}

} // namespace
} // namespace quarry::testing
