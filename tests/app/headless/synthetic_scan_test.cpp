#include "app/headless/synthetic_scan.h"

#include "core/model/persisted_store.h"
#include "core/report/device_classifier.h"
#include "core/report/snapshot_diff.h"
#include "core/report/snapshot_io.h"
#include "support/app_model_fixture.h"
#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quarry {
namespace {

std::vector<std::string> ipsOf(const std::vector<Host>& hosts) {
    std::vector<std::string> ips;
    for (const Host& host : hosts) {
        ips.push_back(host.ip);
    }
    return ips;
}

TEST(SyntheticScan, HostsComeInTheirFixedOrderWithFreshIdentifiers) {
    const auto first = SyntheticScan::hosts();
    const auto second = SyntheticScan::hosts();
    EXPECT_EQ(ipsOf(first),
              (std::vector<std::string>{
                  "192.168.1.1", "192.168.1.12", "192.168.1.23", "192.168.1.30", "192.168.1.40",
                  "192.168.1.50", "192.168.1.61", "192.168.1.77", "192.168.1.102", "192.168.1.120",
                  "192.168.1.130", "192.168.1.140", "192.168.1.200", "192.168.1.201"}));
    EXPECT_EQ(std::count_if(first.begin(), first.end(),
                            [](const Host& h) { return h.status == Host::Status::alive; }),
              12);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE(first[i].id, second[i].id) << first[i].ip;
        EXPECT_NE(first[i], second[i]);
        Host same = second[i];
        same.id = first[i].id;
        EXPECT_EQ(first[i], same) << "only the id differs for " << first[i].ip;
    }
}

TEST(SyntheticScan, DeadHostsCarryOnlyTheirAddress) {
    const auto hosts = SyntheticScan::hosts();
    for (const Host* host : {&hosts[12], &hosts[13]}) {
        Host bare;
        bare.id = host->id;
        bare.ip = host->ip;
        bare.status = Host::Status::dead;
        EXPECT_EQ(*host, bare);
    }
    // The printer was seen in the neighbour table only, the PC by the TCP fallback.
    EXPECT_EQ(hosts[4].discoveredBy, Host::Discovery::arp);
    EXPECT_FALSE(hosts[4].rttMs);
    EXPECT_EQ(hosts[8].discoveredBy, Host::Discovery::tcp);
    EXPECT_EQ(hosts[8].ttl, 128);
    EXPECT_EQ(hosts[1].services,
              (std::vector<std::string>{"AirPlay", "Partage d'écran", "SMB", "SSH"}));
}

// The self-test relies on these types, host by position. The host with the own-machine role is
// this computer, which runs Linux, whatever its other clues say.
TEST(SyntheticScan, EveryDemoHostGetsItsDeviceType) {
    struct Case {
        std::size_t position;
        DeviceType type;
    };
    const Case cases[] = {
        {0, DeviceType::router},   {1, DeviceType::linux},   {2, DeviceType::phone},
        {3, DeviceType::tv},       {4, DeviceType::printer}, {7, DeviceType::speaker},
        {8, DeviceType::windows},  {9, DeviceType::iot},     {10, DeviceType::networkGear},
        {11, DeviceType::console},
    };
    for (const AppLanguage language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        const auto hosts = SyntheticScan::hosts();
        for (const Case& c : cases) {
            EXPECT_EQ(DeviceClassifier::assessment(hosts[c.position]).type, c.type)
                << hosts[c.position].ip;
        }
        EXPECT_TRUE(DeviceClassifier::assessment(hosts[0]).isCertain());
        EXPECT_TRUE(DeviceClassifier::assessment(hosts[1]).isCertain());
    }
}

TEST(SyntheticScan, LabelsFollowTheLanguageAtEachRead) {
    LanguageGuard english(AppLanguage::en);
    EXPECT_EQ(SyntheticScan::labels(),
              (LabelTable{{"9c:8e:99:3a:11:52", "Office printer"},
                          {"dc:a6:32:7b:90:14", "OSC Raspberry #stage"},
                          {"f0:18:98:4c:2a:7d", "Booth Mac Studio #stage"}}));
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(SyntheticScan::labels(),
              (LabelTable{{"9c:8e:99:3a:11:52", "Imprimante bureau"},
                          {"dc:a6:32:7b:90:14", "Raspberry OSC #scène"},
                          {"f0:18:98:4c:2a:7d", "Mac Studio régie #scène"}}));
}

TEST(SyntheticScan, SnapshotHoldsEveryHostAndSurvivesTheFileFormat) {
    LanguageGuard french(AppLanguage::fr);
    const auto document = SyntheticScan::snapshot(SyntheticScan::scanDate);
    EXPECT_EQ(document.version, 1);
    EXPECT_EQ(document.rangeInput, "192.168.1.0/24");
    EXPECT_EQ(document.createdAt.time_since_epoch().count(), 1'792'000'000);
    ASSERT_EQ(document.hosts.size(), 14u);
    EXPECT_EQ(document.hosts[13].status, Host::Status::dead);
    EXPECT_EQ(document.labels, SyntheticScan::labels());

    const auto bytes = SnapshotIO::encode(document);
    ASSERT_TRUE(bytes);
    const auto decoded = SnapshotIO::decode(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->hosts, document.hosts);
    EXPECT_EQ(decoded->labels, document.labels);
}

TEST(SyntheticScan, BaselineDiffersByOneNewOneModifiedOneMissing) {
    const auto baseline = SyntheticScan::baseline();
    EXPECT_EQ(baseline.createdAt.time_since_epoch().count(), 1'791'900'000);
    std::vector<std::string> order;
    for (const auto& record : baseline.hosts) {
        order.push_back(record.ip);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"192.168.1.1", "192.168.1.12", "192.168.1.23",
                                               "192.168.1.30", "192.168.1.40", "192.168.1.50",
                                               "192.168.1.77", "192.168.1.102", "192.168.1.120",
                                               "192.168.1.130", "192.168.1.140", "192.168.1.88"}));
    const auto& nas = baseline.hosts[5];
    EXPECT_EQ(nas.openPorts, (std::vector<int>{22, 445}));
    EXPECT_TRUE(nas.services.empty());
    EXPECT_EQ(nas.serviceTitle, "DiskStation");
    EXPECT_EQ(nas.hostname, "nas-bureau.local");

    const auto hosts = SyntheticScan::hosts();
    const auto diff = SnapshotDiff::compute(hosts, baseline);
    EXPECT_EQ(diff.newCount(), 1);
    EXPECT_EQ(diff.modifiedCount(), 1);
    EXPECT_EQ(diff.missingCount(), 1);
    const auto& changes = diff.changesByAnchor();
    ASSERT_TRUE(changes.contains("dc:a6:32:7b:90:14")); // 192.168.1.61
    EXPECT_EQ(changes.at("dc:a6:32:7b:90:14").kind(), HostChange::Kind::newHost);
    ASSERT_TRUE(changes.contains("00:11:32:9f:4e:d8")); // 192.168.1.50
    EXPECT_EQ(changes.at("00:11:32:9f:4e:d8").fields(),
              std::vector{HostChange::ChangedField::openPorts});
    ASSERT_EQ(diff.missingRecords().size(), 1u);
    EXPECT_EQ(diff.missingRecords()[0].ip, "192.168.1.88");
}

using SyntheticScanLoad = testing::AppModelTest;

TEST_F(SyntheticScanLoad, ShowsAFinishedScanWithTheStudioSelectedAndTheComparison) {
    SyntheticScan::load(model(), /*withComparison=*/true);
    EXPECT_EQ(controller().progress().state(), RunProgress::State::done(14, 14));
    EXPECT_EQ(controller().hosts().all().size(), 14u);
    EXPECT_EQ(controller().list().filteredHosts().size(), 12u);
    EXPECT_EQ(controller().settings().rangeInput(), "192.168.1.0/24");
    ASSERT_TRUE(model().inspectedHost());
    EXPECT_EQ(model().inspectedHost()->ip, "192.168.1.12");
    EXPECT_EQ(model().inspectedHost()->vendorStatus, VendorStatus::historical);
    ASSERT_TRUE(controller().comparison().diff());
    EXPECT_EQ(controller().comparison().diff()->newCount(), 1);
    EXPECT_EQ(controller().comparison().diff()->missingCount(), 1);
    EXPECT_EQ(PersistedStore::loadLabels(*store), SyntheticScan::labels());
    EXPECT_NE(model().status().statusMessage().find("12 devices"), std::string::npos)
        << model().status().statusMessage();
    // Showing unresponsive addresses lists the two dead hosts too.
    model().scan().list().chooseShowDeadHosts(true);
    EXPECT_EQ(controller().list().filteredHosts().size(), 14u);
}

TEST_F(SyntheticScanLoad, KeepsTheUsersLabelAndAnEarlierBaseline) {
    PersistedStore::saveLabels(*store, {{"f0:18:98:4c:2a:7d", "Mine"}});
    ScanSnapshot earlier = SyntheticScan::baseline();
    earlier.hosts.erase(earlier.hosts.begin()); // the gateway was not there
    controller().comparison().setBaseline(earlier);

    SyntheticScan::load(model(), /*withComparison=*/false);
    EXPECT_EQ(controller().labels().table().at("f0:18:98:4c:2a:7d"), "Mine");
    EXPECT_EQ(controller().labels().table().at("9c:8e:99:3a:11:52"), "Office printer");
    ASSERT_TRUE(controller().comparison().baseline());
    EXPECT_EQ(controller().comparison().baseline()->hosts.size(), 11u);
    ASSERT_TRUE(controller().comparison().diff());
    EXPECT_EQ(controller().comparison().diff()->newCount(), 2); // the gateway and the Raspberry Pi
}

} // namespace
} // namespace quarry
