#include "app/bonjour/mdns_discovery.h"

#include "fake_bonjour_network.h"
#include "fake_timers.h"

#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace quarry;

using FakeNetwork = quarry::testing::FakeBonjourNetwork;

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class BrowserTest : public ::testing::Test {
protected:
    FakeNetwork net;
    std::shared_ptr<quarry::testing::FakeTimers> timers =
        std::make_shared<quarry::testing::FakeTimers>(
            std::make_shared<quarry::testing::FakeClock>());
    MDNSDiscovery discovery{net.factory(), net.interfaceList(), timers};

    void SetUp() override { discovery.start(); }

    // Announces an instance and answers its resolution at ip:port.
    void resolveAt(const std::string& type, const std::string& instance, const std::string& ip,
                   std::uint16_t port, std::vector<std::string> txt = {}, int ifindex = 2) {
        net.announce(type, instance, ifindex, std::move(txt));
        settle();
        const auto id = net.pending(instance, ifindex);
        ASSERT_TRUE(id) << instance;
        net.complete(*id, ResolvedEndpoint{ip, port});
        settle();
    }
};

TEST_F(BrowserTest, StartTwiceAndStopWhenIdle) {
    discovery.start();
    EXPECT_EQ(net.backendsMade, 1);
    EXPECT_TRUE(discovery.isBrowsing());
    discovery.stop();
    discovery.stop();
    EXPECT_FALSE(discovery.isBrowsing());
    EXPECT_EQ(net.stops, 1);
    EXPECT_TRUE(discovery.servicesByIP().empty());
}

TEST_F(BrowserTest, ResolvedInstanceBecomesARecord) {
    QSignalSpy changed(&discovery, &MDNSDiscovery::servicesByIPChanged);
    resolveAt("_ssh._tcp", "  Build Server (2)", "10.77.1.41", 22, {"model=X100"});
    const auto records = discovery.services("10.77.1.41");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0],
              (ServiceRecord{"SSH", "_ssh._tcp", "Build Server", "10.77.1.41", 22, "X100"}));
    EXPECT_GE(changed.count(), 2); // the announcement and the resolution both rebuild
}

TEST_F(BrowserTest, SameInstanceOnTwoInterfacesIsOneRecord) {
    resolveAt("_http._tcp", "Printer", "10.77.1.42", 80, {}, 2);
    resolveAt("_http._tcp", "Printer", "10.77.1.42", 80, {}, 3);
    EXPECT_EQ(discovery.servicesByIP().at("10.77.1.42").size(), 1u);
}

TEST_F(BrowserTest, VanishedInstanceIsCancelledAndItsLateResolutionDropped) {
    net.announce("_smb._tcp", "NAS");
    settle();
    const auto first = net.pending("NAS");
    ASSERT_TRUE(first);
    net.withdraw("_smb._tcp", "NAS");
    settle();
    EXPECT_TRUE(net.cancelled.count(*first));
    net.announce("_smb._tcp", "NAS"); // back, with a new token
    settle();
    const auto second = net.pending("NAS");
    ASSERT_TRUE(second);
    ASSERT_NE(*first, *second);
    net.complete(*first, ResolvedEndpoint{"10.77.1.43", 445});
    settle();
    EXPECT_TRUE(discovery.servicesByIP().empty());
    net.complete(*second, ResolvedEndpoint{"10.77.1.44", 445});
    settle();
    EXPECT_EQ(discovery.servicesByIP().count("10.77.1.44"), 1u);

    // A vanished resolved service leaves the table with its token.
    net.withdraw("_smb._tcp", "NAS");
    settle();
    EXPECT_TRUE(discovery.servicesByIP().empty());
}

TEST_F(BrowserTest, FailedResolutionIsTriedAgainAtTheNextChange) {
    net.announce("_ipp._tcp", "Laser");
    settle();
    const auto first = net.pending("Laser");
    ASSERT_TRUE(first);
    net.complete(*first, std::nullopt); // refused
    settle();
    EXPECT_TRUE(discovery.servicesByIP().empty());
    EXPECT_FALSE(net.pending("Laser"));
    net.announce("_ipp._tcp", "Other"); // any change of the type's results
    settle();
    EXPECT_TRUE(net.pending("Laser"));
}

// A device that moves to another address takes its services along: they leave the old address
// at once and are resolved again at the new one; a resolution that still reaches the old
// address lands nowhere and starts over.
TEST_F(BrowserTest, AServiceFollowsItsAddressRecords) {
    net.announce("_rfb._tcp", "Studio");
    net.pointAt("_rfb._tcp", "Studio", {{"10.77.1.41", 5900}});
    settle();
    net.complete(net.pending("Studio").value(), ResolvedEndpoint{"10.77.1.41", 5900});
    settle();
    ASSERT_EQ(discovery.services("10.77.1.41").size(), 1u);

    net.pointAt("_rfb._tcp", "Studio", {{"10.77.1.52", 5900}});
    settle();
    EXPECT_TRUE(discovery.services("10.77.1.41").empty());
    const auto again = net.pending("Studio");
    ASSERT_TRUE(again);
    net.pointAt("_rfb._tcp", "Studio", {{"10.77.1.63", 5900}});
    settle();
    net.complete(*again, ResolvedEndpoint{"10.77.1.52", 5900});
    settle();
    EXPECT_TRUE(discovery.servicesByIP().empty());
    net.complete(net.pending("Studio").value(), ResolvedEndpoint{"10.77.1.63", 5900});
    settle();
    EXPECT_EQ(discovery.services("10.77.1.63").size(), 1u);

    // A new port at the same address is a move too.
    net.pointAt("_rfb._tcp", "Studio", {{"10.77.1.63", 5901}});
    settle();
    EXPECT_TRUE(discovery.servicesByIP().empty());
    EXPECT_TRUE(net.pending("Studio"));
}

// A service whose port refused the connection check is tried again when its address is found
// alive, not only at the next change of its type.
TEST_F(BrowserTest, AFailedResolutionIsTriedAgainWhenItsAddressIsFoundAlive) {
    net.announce("_rfb._tcp", "Studio");
    net.pointAt("_rfb._tcp", "Studio", {{"10.77.1.41", 5900}});
    settle();
    net.complete(net.pending("Studio").value(), std::nullopt);
    settle();
    discovery.retryResolutions("10.77.1.99");
    EXPECT_FALSE(net.pending("Studio")) << "another address";

    discovery.retryResolutions("10.77.1.41");
    const auto retried = net.pending("Studio");
    ASSERT_TRUE(retried);
    net.complete(*retried, ResolvedEndpoint{"10.77.1.41", 5900});
    settle();
    EXPECT_EQ(discovery.services("10.77.1.41").size(), 1u);
    discovery.retryResolutions("10.77.1.41");
    EXPECT_FALSE(net.pending("Studio")) << "resolved already";
}

TEST_F(BrowserTest, ResolutionTimesOutAfterThreeSeconds) {
    net.announce("_rfb._tcp", "Mac");
    settle();
    const auto id = net.pending("Mac");
    ASSERT_TRUE(id);
    timers->advance(std::chrono::milliseconds(MDNSDiscovery::kResolveTimeoutMs - 1));
    EXPECT_FALSE(net.cancelled.count(*id));
    timers->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(net.cancelled.count(*id));
    net.announce("_rfb._tcp", "Other");
    settle();
    EXPECT_EQ(net.resolves.size(), 3u); // the timed-out one is tried again, with the new one
}

TEST_F(BrowserTest, EmptyResultsOfOneTypeLeaveOtherTypesAlone) {
    resolveAt("_ssh._tcp", "box", "10.77.1.45", 22);
    resolveAt("_http._tcp", "box", "10.77.1.45", 80);
    net.withdraw("_ssh._tcp", "box");
    settle();
    const auto records = discovery.services("10.77.1.45");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].serviceType, "_http._tcp");
}

TEST_F(BrowserTest, DeviceInformationModels) {
    net.announce("_device-info._tcp", "Salle de Réunion", 2, {"model=Macmini9,1"});
    net.announce("_device-info._tcp", "No model", 2, {"path=/"});
    settle();
    EXPECT_EQ(discovery.deviceInfoModels(),
              (std::map<std::string, std::string>{{"salle-de-reunion", "Macmini9,1"}}));
    EXPECT_FALSE(net.pending("Salle de Réunion")); // never resolved
    // A host named salle-de-reunion.local finds it through its host name.
    EXPECT_EQ(discovery.info("10.77.1.46", "salle-de-reunion.local", std::nullopt).model,
              "Macmini9,1");
    net.withdraw("_device-info._tcp", "Salle de Réunion");
    settle();
    EXPECT_TRUE(discovery.deviceInfoModels().empty());
}

TEST_F(BrowserTest, PathChangeRestartsOnlyWhenTheFingerprintChanges) {
    resolveAt("_ssh._tcp", "box", "10.77.1.45", 22);
    net.path("satisfied"); // first update: stored
    settle();
    net.path("satisfied"); // same fingerprint: nothing
    settle();
    EXPECT_EQ(net.backendsMade, 1);
    EXPECT_FALSE(discovery.servicesByIP().empty());

    net.interfaces.push_back({"eth1", "10.77.2.10", 24});
    QSignalSpy emptied(&discovery, &MDNSDiscovery::servicesByIPChanged);
    net.path("satisfied");
    settle();
    EXPECT_EQ(net.backendsMade, 2);
    EXPECT_TRUE(discovery.servicesByIP().empty());
    EXPECT_GE(emptied.count(), 1);
}

TEST_F(BrowserTest, StaleEventsAfterStopDoNothing) {
    net.announce("_ssh._tcp", "box");
    settle();
    const auto id = net.pending("box");
    ASSERT_TRUE(id);
    auto done = net.resolves.at(*id).done;
    auto results = net.callbacks.results;
    discovery.stop();
    discovery.start();
    done(ResolvedEndpoint{"10.77.1.45", 22});
    results("_ssh._tcp", {BrowseResult{"box", "local.", 2, std::nullopt, {}}});
    settle();
    EXPECT_TRUE(discovery.servicesByIP().empty());
    EXPECT_FALSE(net.pending("box"));
}

TEST_F(BrowserTest, DeviceInfoQueries) {
    // Names in identity order: SMB 2, SSH 5, HTTP 20, NFS unlisted (25).
    resolveAt("_nfs._tcp", "Zeta", "10.77.1.47", 2049);
    resolveAt("_http._tcp", "Build Server", "10.77.1.47", 80);
    resolveAt("_ssh._tcp", "build-server", "10.77.1.47", 22);
    resolveAt("_smb._tcp", "Build Server", "10.77.1.47", 445);
    // AirPlay's model wins over HomeKit's (display-name order).
    resolveAt("_hap._tcp", "Lamp", "10.77.1.48", 8080, {"md=HK-1"});
    resolveAt("_airplay._tcp", "Lamp", "10.77.1.48", 7000, {"model=AP-2"});
    resolveAt("_homekit._tcp", "Hub", "10.77.1.49", 8081);
    resolveAt("_ipp._tcp", "Laser", "10.77.1.40", 631);
    resolveAt("_ipps._tcp", "Laser", "10.77.1.40", 443);
    resolveAt("_rfb._tcp", "Mac", "10.77.1.40", 5900);

    const auto build = discovery.info("10.77.1.47", std::nullopt, std::nullopt);
    EXPECT_EQ(build.names, (std::vector<std::string>{"Build Server", "build-server", "Zeta"}));
    EXPECT_EQ(build.services, (std::vector<std::string>{"HTTP", "NFS", "SMB", "SSH"}));
    EXPECT_EQ(build.model, std::nullopt);

    EXPECT_EQ(discovery.info("10.77.1.48", std::nullopt, std::nullopt).model, "AP-2");

    const auto printer = discovery.info("10.77.1.40", std::nullopt, std::nullopt);
    EXPECT_EQ(printer.services, (std::vector<std::string>{"IPP", "Partage d'écran"}));
    EXPECT_EQ(discovery.services("10.77.1.40").size(), 3u);

    const auto catalogue = discovery.serviceCatalog(true);
    const auto homekit = std::find_if(catalogue.begin(), catalogue.end(),
                                      [](const auto& e) { return e.type == "HomeKit"; });
    ASSERT_NE(homekit, catalogue.end());
    EXPECT_EQ(homekit->count, 2);
    std::vector<std::string> english;
    for (const auto& e : catalogue) {
        english.push_back(e.type);
    }
    EXPECT_EQ(english, (std::vector<std::string>{"AirPlay", "HTTP", "HomeKit", "IPP", "NFS", "SMB",
                                                 "SSH", "Partage d'écran"}));
    EXPECT_EQ(discovery.serviceCatalog(false)[7].type, "SSH"); // "Partage" sorts among the P's

    // Without a language given, the current one orders the catalogue and names the services.
    MemoryPreferencesStore store;
    Localization::set(AppLanguage::fr, store, false);
    EXPECT_EQ(discovery.serviceCatalog(), discovery.serviceCatalog(false));
    EXPECT_EQ(MDNSDiscovery::displayService("Screen Sharing"), "Partage d'écran");
    Localization::set(AppLanguage::en, store, false);
    EXPECT_EQ(discovery.serviceCatalog(), discovery.serviceCatalog(true));
    EXPECT_EQ(MDNSDiscovery::displayService("Partage d'écran"), "Screen Sharing");

    discovery.stop();
    EXPECT_TRUE(discovery.services("10.77.1.40").empty());
    EXPECT_TRUE(discovery.serviceCatalog(true).empty());
    EXPECT_EQ(discovery.info("10.77.1.40", "salle-de-reunion", std::nullopt), DeviceInfo{});
}

} // namespace
