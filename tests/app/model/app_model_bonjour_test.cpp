#include "support/app_model_fixture.h"
#include "support/queued_calls.h"

#include "app/model/hosts/saved_scan.h"
#include "core/model/ipv4.h"
#include "core/report/snapshot_io.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fstream>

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

    Host host(const std::string& ip) { return controller().hosts().byAddress(ip).value_or(Host{}); }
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

// Each synchronisation looks only at what changed: hosts that arrive or change after the
// browser found their services, and every host when a device-information model appears.
TEST_F(BonjourSyncTest, FindingsReachHostsWhicheverComesFirst) {
    advertise("Studio Mac", "10.0.0.5");
    advertise("Printer", "10.0.0.7");
    startRun();
    Host late = aliveHost("10.0.0.7");
    late.status = Host::Status::scanning;
    Host meeting = aliveHost("10.0.0.9");
    meeting.hostname = "salle-de-reunion.lab";
    feed({HostEvent{aliveHost("10.0.0.5")}, HostEvent{late}, HostEvent{meeting}});
    EXPECT_EQ(host("10.0.0.5").bonjourName, "Studio Mac");
    EXPECT_EQ(host("10.0.0.7").bonjourName, std::nullopt) << "not alive yet";

    feed({HostEvent{aliveHost("10.0.0.7")}});
    EXPECT_EQ(host("10.0.0.7").bonjourName, "Printer");
    EXPECT_EQ(host("10.0.0.9").model, std::nullopt);

    bonjour.announce("_device-info._tcp", "Salle de Réunion", 2, {"model=Macmini9,1"});
    settle();
    EXPECT_EQ(host("10.0.0.9").model, "Macmini9,1");
    endRun();
}

// A service whose port was closed when it was announced appears once a scan finds its host alive
// and the port has opened meanwhile.
// The hosts a run brings are synchronised at the end of the turn that folds them in, with no
// wake-up of the main thread of their own.
TEST_F(BonjourSyncTest, ARunsHostsAreSynchronisedInTheTurnThatBringsThem) {
    advertise("Studio Mac", "10.0.0.5");
    advertise("Printer", "10.0.0.7");
    startRun();
    QueuedCalls bonjourCalls("quarry::BonjourSync");
    feed({HostEvent{aliveHost("10.0.0.5")}});
    feed({HostEvent{aliveHost("10.0.0.6")}, HostEvent{aliveHost("10.0.0.7")}});
    EXPECT_EQ(host("10.0.0.5").bonjourName, "Studio Mac");
    EXPECT_EQ(host("10.0.0.7").bonjourName, "Printer");
    EXPECT_EQ(bonjourCalls.count(), 0);
}

TEST_F(BonjourSyncTest, AFailedServiceIsTriedAgainWhenAScanFindsItsHostAlive) {
    bonjour.announce("_rfb._tcp", "Studio Mac");
    bonjour.pointAt("_rfb._tcp", "Studio Mac", {{"10.0.0.5", 5900}});
    settle();
    bonjour.complete(bonjour.pending("Studio Mac").value(), std::nullopt);
    settle();

    startRun();
    Host silent = aliveHost("10.0.0.5");
    silent.status = Host::Status::dead;
    feed({HostEvent{silent}});
    EXPECT_FALSE(bonjour.pending("Studio Mac")) << "not found alive";

    feed({HostEvent{aliveHost("10.0.0.5")}});
    const auto retried = bonjour.pending("Studio Mac");
    ASSERT_TRUE(retried);
    bonjour.complete(*retried, ResolvedEndpoint{"10.0.0.5", 5900});
    settle();
    EXPECT_EQ(host("10.0.0.5").services, std::vector<std::string>{"Partage d'écran"});
    endRun();
}

// A reopened scan keeps the services it was saved with while the browser knows nothing of its
// hosts; what the browser does find still replaces them.
TEST_F(BonjourSyncTest, SavedServicesStayUntilTheBrowserFindsSome) {
    Host studio = aliveHost("10.0.0.5");
    studio.services = {"SSH", "SMB"};
    studio.bonjourName = "Old Studio";
    Host printer = aliveHost("10.0.0.6");
    printer.services = {"IPP"};
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("saved.quarrydoc").toStdString();
    std::ofstream(file, std::ios::binary)
        << SnapshotIO::encode(SavedScan::make({studio, printer}, {}, "10.0.0.0/24", {})).value();

    openAndWait(file);
    settle();
    EXPECT_EQ(host("10.0.0.5").services, (std::vector<std::string>{"SSH", "SMB"}));
    EXPECT_EQ(host("10.0.0.6").services, std::vector<std::string>{"IPP"});

    advertise("Studio Mac", "10.0.0.5");
    EXPECT_EQ(host("10.0.0.5").services, std::vector<std::string>{"Partage d'écran"});
    EXPECT_EQ(host("10.0.0.5").bonjourName, "Studio Mac");
    EXPECT_EQ(host("10.0.0.6").services, std::vector<std::string>{"IPP"});

    // Once the browser speaks for a host, its services follow the browser.
    bonjour.withdraw("_rfb._tcp", "Studio Mac");
    settle();
    EXPECT_TRUE(host("10.0.0.5").services.empty());
    EXPECT_EQ(host("10.0.0.6").services, std::vector<std::string>{"IPP"});
}

// What the browser found before a scan is opened reaches that scan's hosts once it lands.
TEST_F(BonjourSyncTest, AnOpenedScansHostsTakeWhatTheBrowserAlreadyKnows) {
    advertise("Studio Mac", "10.0.0.5");
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("saved.quarrydoc").toStdString();
    std::ofstream(file, std::ios::binary)
        << SnapshotIO::encode(SavedScan::make({aliveHost("10.0.0.5")}, {}, "10.0.0.0/24", {}))
               .value();

    openAndWait(file);
    settle();
    EXPECT_EQ(host("10.0.0.5").bonjourName, "Studio Mac");
    EXPECT_EQ(host("10.0.0.5").services, std::vector<std::string>{"Partage d'écran"});
}

// A large list's hosts are looked at over several turns; removals meanwhile, before and past
// where the pass has got to, leave no host out.
TEST_F(BonjourSyncTest, APassOverEveryHostGoesOnAcrossTurnsAndRemovals) {
    constexpr std::uint32_t kHosts = 200'000;
    const std::string last = IPv4::string(0x0A000000u + kHosts);
    advertise("Studio Mac", "10.0.0.5");
    advertise("Late Mac", last);
    std::vector<Host> hosts;
    for (std::uint32_t i = 1; i <= kHosts; ++i) {
        hosts.push_back(aliveHost(IPv4::string(0x0A000000u + i)));
    }
    controller().applySnapshot(SavedScan::make(hosts, {}, "10.0.0.0/8", {}));
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        const auto& all = controller().hosts().all();
        controller().deleteHosts({all[0].id, all[all.size() / 2].id});
    }
    settle();
    EXPECT_EQ(host("10.0.0.5").bonjourName, "Studio Mac");
    EXPECT_EQ(host(last).bonjourName, "Late Mac");
}

} // namespace
} // namespace quarry::testing
