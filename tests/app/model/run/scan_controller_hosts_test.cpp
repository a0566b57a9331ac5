#include "app/model/run/scan_controller.h"

#include "app/bonjour/service_record.h"
#include "core/model/host_fields.h"
#include "fake_timers.h"
#include "scripted_host_operations.h"
#include "scripted_port_pass.h"
#include "scripted_scan.h"
#include "support/host_samples.h"
#include "support/posted_events.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <type_traits>

namespace quarry {
namespace {

using namespace std::chrono_literals;

using quarry::testing::settle;

// A host as an earlier run left it: names, MAC, vendor, ports and title all known.
Host knownHost(const std::string& ip) {
    Host host;
    host.ip = ip;
    host.hostname = "old.lan";
    host.mac = "aa:bb:cc:00:00:01";
    host.vendor = "OldVendor";
    host.vendorStatus = VendorStatus::matched;
    host.rttMs = 9.0;
    host.ttl = 128;
    host.netbiosName = "OLDNAME";
    host.workgroup = "OLDGROUP";
    host.openPorts = {22, 80};
    host.serviceTitle = "old title";
    host.services = {"SSH"};
    host.bonjourName = "Old Bonjour";
    host.model = "OldModel";
    host.discoveredBy = Host::Discovery::icmp;
    return host;
}

class HostOperationsTest : public ::testing::Test {
protected:
    HostOperationsTest() {
        ScanController::Operations operations;
        operations.scan = scan.operation();
        operations.probePorts = pass.probePorts();
        operations.readBanners = pass.readBanners();
        controller = std::make_unique<ScanController>(operations, host.operations(), clock, timers);
    }

    void listHosts(const std::vector<Host>& hosts) {
        controller->settings().setRangeInput("10.0.0.1-10.0.0.9");
        controller->start();
        for (const auto& h : hosts) {
            scan.push(HostEvent{h});
        }
        scan.finish();
        settle();
    }

    const Host& at(std::size_t i) const { return controller->hosts().all().at(i); }

    std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
    std::shared_ptr<testing::FakeTimers> timers = std::make_shared<testing::FakeTimers>(clock);
    testing::ScriptedScan scan;
    testing::ScriptedPortPass pass;
    testing::ScriptedHostOperations host;
    std::unique_ptr<ScanController> controller;
};

// --- Refresh -----------------------------------------------------------------------------

// The engine's record of a refreshed address that answered, before the case changes it.
Host answered() {
    Host record;
    record.ip = "10.0.0.1";
    record.status = Host::Status::alive;
    record.rttMs = 2.5;
    record.ttl = 64;
    record.discoveredBy = Host::Discovery::icmp;
    record.vendorStatus = VendorStatus::macUnavailable;
    return record;
}

struct RefreshCase {
    const char* name;
    ScanProfile profile;
    std::function<void(Host&)> record; // what the engine found
    std::function<void(Host&)> expect; // the changes to knownHost
};

TEST_F(HostOperationsTest, ARefreshWritesWhatTheEngineFound) {
    const std::vector<RefreshCase> cases = {
        {"silent", ScanProfile::standard, [](Host& r) { r.status = Host::Status::dead; },
         [](Host& h) {
             h.status = Host::Status::dead;
             h.rttMs.reset();
             h.ttl.reset();
             h.vendorStatus = VendorStatus::historical;
         }},
        {"answers without a name, with a new MAC and a computer name only", ScanProfile::standard,
         [](Host& r) {
             r.mac = "aa:bb:cc:00:00:02";
             r.vendor = "Acme";
             r.vendorStatus = VendorStatus::matched;
             r.netbiosName = "NEWNAME";
         },
         [](Host& h) {
             h.rttMs = 2.5;
             h.ttl = 64;
             h.hostname.reset();
             h.mac = "aa:bb:cc:00:00:02";
             h.vendor = "Acme";
             h.netbiosName = "NEWNAME";
             h.openPorts.clear();
             h.serviceTitle.reset();
         }},
        {"quick, found through the neighbour table, tool failed", ScanProfile::quick,
         [](Host& r) {
             r.rttMs.reset();
             r.ttl.reset();
             r.discoveredBy = Host::Discovery::arp;
             r.hostname = "nas.lan";
             r.vendorStatus = VendorStatus::queryFailed;
         },
         [](Host& h) {
             h.rttMs.reset();
             h.ttl.reset();
             h.discoveredBy = Host::Discovery::arp;
             h.hostname = "nas.lan";
             h.vendorStatus = VendorStatus::queryFailed;
             h.openPorts.clear();
             h.serviceTitle.reset();
         }},
        {"no MAC in a table read without fault: MAC and vendor stay", ScanProfile::deep,
         [](Host& r) { r.workgroup = "NEWGROUP"; },
         [](Host& h) {
             h.rttMs = 2.5;
             h.ttl = 64;
             h.hostname.reset();
             h.workgroup = "NEWGROUP";
             h.openPorts.clear();
             h.serviceTitle.reset();
         }},
    };
    for (const auto& c : cases) {
        host = {};
        controller = std::make_unique<ScanController>(
            ScanController::Operations{scan.operation(), pass.probePorts(), pass.readBanners()},
            host.operations(), clock, timers);
        listHosts({knownHost("10.0.0.1")});
        controller->settings().setProfile(c.profile);
        const Uuid id = at(0).id;
        controller->refreshHost(id);
        EXPECT_EQ(at(0).status, Host::Status::scanning) << c.name;
        ASSERT_TRUE(host.refreshes.contains("10.0.0.1")) << c.name;
        EXPECT_EQ(host.refreshes["10.0.0.1"].profile, c.profile) << c.name;
        Host record = answered();
        c.record(record);
        host.refreshes["10.0.0.1"].done(record);
        settle();
        Host expected = knownHost("10.0.0.1");
        expected.id = id;
        expected.status = Host::Status::alive;
        c.expect(expected);
        EXPECT_EQ(at(0), expected) << c.name;
    }
}

// Every finding, field by field: what a refresh found replaces what was listed, but for the
// address, Bonjour's findings and the role, which a refresh leaves, and the ports and title,
// which it empties for a later port scan. A new finding follows the first rule.
TEST_F(HostOperationsTest, ARefreshWritesEveryFindingItMadeAndKeepsTheRest) {
    const std::set<std::string_view> kept = {"ip", "model", "bonjourName", "services", "role"};
    const std::set<std::string_view> emptied = {"openPorts", "serviceTitle"};
    Host listed = testing::withEverySample({}, testing::Sample::one);
    listed.ip = "10.0.0.1";
    listed.status = Host::Status::alive;
    listHosts({listed});
    const Uuid id = at(0).id;
    controller->refreshHost(id);
    Host record = testing::withEverySample({}, testing::Sample::other);
    record.ip = "10.0.0.1";
    record.status = Host::Status::alive;
    host.refreshes["10.0.0.1"].done(record);
    settle();

    const Host& refreshed = at(0);
    EXPECT_EQ(refreshed.id, id);
    HostFields::forEach([&](const auto& field) {
        using Value = typename std::decay_t<decltype(field)>::Value;
        const Value& now = refreshed.*field.member;
        if (kept.contains(field.key)) {
            EXPECT_TRUE(now == listed.*field.member) << field.key << " should stay";
        } else if (emptied.contains(field.key)) {
            EXPECT_TRUE(now == Value{}) << field.key << " should be emptied";
        } else {
            EXPECT_TRUE(now == record.*field.member) << field.key << " should be refreshed";
        }
    });
}

TEST_F(HostOperationsTest, ARefreshOfARemovedHostWritesNothing) {
    listHosts({knownHost("10.0.0.1"), knownHost("10.0.0.2")});
    controller->refreshHost(at(0).id);
    controller->deleteHosts({at(0).id});
    Host silent;
    silent.ip = "10.0.0.1";
    silent.status = Host::Status::dead;
    host.refreshes["10.0.0.1"].done(silent);
    settle();
    ASSERT_EQ(controller->hosts().all().size(), 1u);
    EXPECT_EQ(at(0).status, Host::Status::alive);
}

TEST_F(HostOperationsTest, APortScanDropsARefreshInFlightAndTheHostStaysScanning) {
    listHosts({knownHost("10.0.0.1")});
    const Uuid id = at(0).id;
    controller->refreshHost(id);
    controller->runPortScan({22}, false, std::set<Uuid>{id});
    EXPECT_TRUE(host.refreshes["10.0.0.1"].stop.stop_requested());
    host.refreshes["10.0.0.1"].done(answered());
    pass.answerProbe("10.0.0.1", {22});
    settle();
    EXPECT_EQ(at(0).status, Host::Status::scanning);
    EXPECT_EQ(at(0).openPorts, std::vector<int>{22});
}

TEST_F(HostOperationsTest, RefreshesOfTwoHostsDoNotMix) {
    listHosts({knownHost("10.0.0.1"), knownHost("10.0.0.2")});
    controller->refreshHost(at(0).id);
    controller->refreshHost(at(1).id);
    Host silent;
    silent.ip = "10.0.0.2";
    silent.status = Host::Status::dead;
    host.refreshes["10.0.0.2"].done(silent);
    settle();
    EXPECT_EQ(at(1).status, Host::Status::dead);
    EXPECT_EQ(at(0).status, Host::Status::scanning);
    host.refreshes["10.0.0.1"].done(answered());
    settle();
    EXPECT_EQ(at(0).status, Host::Status::alive);
    EXPECT_EQ(at(0).rttMs, 2.5);
    EXPECT_EQ(at(1).status, Host::Status::dead);
}

// --- Removal -----------------------------------------------------------------------------

TEST_F(HostOperationsTest, RemovalKeepsOrderIndexAndSelectionInStep) {
    listHosts({knownHost("10.0.0.1"), knownHost("10.0.0.2"), knownHost("10.0.0.3")});
    const Uuid first = at(0).id, second = at(1).id, third = at(2).id;
    controller->hosts().setSelection({first, third});
    QSignalSpy changes(&controller->hosts(), &ScanHosts::hostsChanged);
    controller->deleteHosts({});
    EXPECT_EQ(changes.count(), 0);
    controller->deleteHosts({first, Uuid::random()});
    ASSERT_EQ(controller->hosts().all().size(), 2u);
    EXPECT_EQ(at(0).id, second);
    EXPECT_EQ(controller->hosts().byAddress("10.0.0.3")->id, third)
        << "the index follows the new positions";
    EXPECT_EQ(controller->hosts().byAddress("10.0.0.1"), std::nullopt);
    EXPECT_EQ(controller->hosts().selectedIds(), std::set<Uuid>{third});
    EXPECT_EQ(controller->hosts().aliveCount(), 2);
}

// Removals anywhere in a list leave each host found under its address and its id, and news of
// an address still reaches its host; in a saved scan that lists an address twice the later one
// is found, also once the later one is removed.
TEST_F(HostOperationsTest, TheIndexFollowsRemovalsAnywhere) {
    std::vector<Host> hosts;
    for (int i = 1; i <= 40; ++i) {
        hosts.push_back(knownHost("10.0.0." + std::to_string(i)));
    }
    for (const bool repeated : {false, true}) {
        SCOPED_TRACE(repeated ? "an address listed twice" : "every address once");
        std::vector<Host> listed = hosts;
        if (repeated) {
            listed.push_back(knownHost("10.0.0.7"));
        }
        controller->applySnapshot(SavedScan::make(listed, {}, "10.0.0.0/24", {}));
        const auto& all = controller->hosts().all();
        controller->deleteHosts({at(0).id, at(5).id, at(20).id, at(all.size() - 1).id});
        controller->deleteHosts({at(3).id});
        ASSERT_EQ(all.size(), listed.size() - 5);
        for (std::size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(all[i].ip);
            EXPECT_EQ(controller->hosts().find(all[i].id), &all[i]);
            EXPECT_EQ(controller->hosts().byAddress(all[i].ip)->id, all[i].id);
        }
        // A refresh is written by address.
        const Uuid refreshed = at(30).id;
        controller->refreshHost(refreshed);
        Host record = answered();
        record.ip = at(30).ip;
        record.hostname = "after.lan";
        host.refreshes[record.ip].done(record);
        settle();
        EXPECT_EQ(at(30).id, refreshed);
        EXPECT_EQ(at(30).hostname, "after.lan");
    }
}

// A large removal gives back the room its hosts took, and the hosts left are still found; a
// small one keeps the room (a run reserves it for the hosts still to come).
TEST_F(HostOperationsTest, ALargeRemovalGivesBackTheRoomOfTheHostsRemoved) {
    std::vector<Host> hosts;
    for (int i = 0; i < 12'000; ++i) {
        hosts.push_back(
            knownHost("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1)));
    }
    controller->applySnapshot(SavedScan::make(hosts, {}, "10.0.0.0/16", {}));
    const auto& all = controller->hosts().all();
    ASSERT_EQ(all.size(), hosts.size());
    const std::size_t room = all.capacity();
    controller->deleteHosts({at(100).id});
    EXPECT_EQ(all.capacity(), room) << "a small removal keeps the room";

    std::set<Uuid> doomed;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i % 10 != 0) {
            doomed.insert(all[i].id);
        }
    }
    controller->deleteHosts(doomed);
    ASSERT_EQ(all.size(), hosts.size() - 1 - doomed.size());
    EXPECT_LE(all.capacity(), 2 * all.size());
    EXPECT_EQ(controller->list().filteredPositions().size(), all.size());
    for (const Host& left : all) {
        EXPECT_EQ(controller->hosts().find(left.id), &left);
        EXPECT_EQ(controller->hosts().byAddress(left.ip)->id, left.id);
    }
}

// --- Wake-on-LAN -------------------------------------------------------------------------

TEST_F(HostOperationsTest, WakeOnLANSendsTheStoredMACsOfHostsThatHaveOne) {
    Host withoutMAC = knownHost("10.0.0.2");
    withoutMAC.mac.reset();
    Host second = knownHost("10.0.0.3");
    second.mac = "AA-BB-CC-00-00-03";
    listHosts({knownHost("10.0.0.1"), withoutMAC, second});
    QSignalSpy finished(controller.get(), &ScanController::wakeOnLANFinished);

    controller->runWakeOnLAN({at(1).id});
    EXPECT_TRUE(host.wakeCalls.empty()) << "no MAC: nothing, not even a report";

    controller->runWakeOnLAN({at(2).id, at(1).id, at(0).id});
    ASSERT_EQ(host.wakeCalls.size(), 1u);
    EXPECT_EQ(host.wakeCalls[0],
              (std::vector<std::string>{"aa:bb:cc:00:00:01", "AA-BB-CC-00-00-03"}));
    host.wakeDones[0]({1, 1});
    settle();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 1);
    EXPECT_EQ(finished[0][1].toInt(), 1);
}

// --- Bonjour -----------------------------------------------------------------------------

TEST_F(HostOperationsTest, BonjourFindingsReachAliveHostsOnly) {
    Host alive = knownHost("10.0.0.1");
    alive.bonjourName.reset();
    alive.model.reset();
    alive.services.clear();
    Host dead = alive;
    dead.ip = "10.0.0.2";
    dead.status = Host::Status::dead;
    listHosts({alive, dead});
    DeviceInfo info{{"Screen Sharing", "Web"}, {"Studio", "studio-2"}, "Mac14,3"};
    const auto lookup = [&info](const Host&) { return info; };

    controller->applyBonjour(lookup);
    EXPECT_EQ(at(0).services, info.services);
    EXPECT_EQ(at(0).bonjourName, "Studio");
    EXPECT_EQ(at(0).model, "Mac14,3");
    EXPECT_TRUE(at(1).services.empty());
    EXPECT_EQ(at(1).bonjourName, std::nullopt);

    QSignalSpy updates(&controller->hosts(), &ScanHosts::hostUpdated);
    controller->applyBonjour(lookup);
    EXPECT_EQ(updates.count(), 0) << "nothing differs, nothing is written";

    info = DeviceInfo{{"Web"}, {}, std::nullopt};
    controller->applyBonjour(lookup);
    EXPECT_EQ(at(0).services, std::vector<std::string>{"Web"});
    EXPECT_EQ(at(0).bonjourName, "Studio") << "never cleared";
    EXPECT_EQ(at(0).model, "Mac14,3");

    info = DeviceInfo{{}, {"Atelier"}, std::nullopt};
    controller->applyBonjour(lookup);
    EXPECT_TRUE(at(0).services.empty());
    EXPECT_EQ(at(0).bonjourName, "Atelier");
}

} // namespace
} // namespace quarry
