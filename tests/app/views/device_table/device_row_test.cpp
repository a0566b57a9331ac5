#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../cli/language_guard.h"
#include "app/views/device_table/device_row.h"

namespace quarry {
namespace {

Host hostWith(Host::Status status, std::optional<Host::Discovery> discovery) {
    Host host;
    host.ip = "10.0.0.1";
    host.status = status;
    host.discoveredBy = discovery;
    return host;
}

TEST(DeviceRow, StatusDotAndTooltipFollowStatusAndDiscovery) {
    LanguageGuard english(AppLanguage::en);
    using S = Host::Status;
    using D = Host::Discovery;
    const struct {
        S status;
        std::optional<D> discovery;
        ThemeColor dot;
        const char* help;
    } cases[] = {
        {S::scanning, D::arp, Theme::accent, "Checking…"},
        {S::alive, D::arp, Theme::arp, "Present (answers ARP, not ping)"},
        {S::alive, D::tcp, Theme::tcp, "Present (open TCP port, ping blocked)"},
        {S::alive, D::icmp, Theme::alive, "Responds to ping"},
        {S::alive, std::nullopt, Theme::alive, "Responds to ping"},
        {S::dead, D::tcp, Theme::textFaint, "No response"},
    };
    for (const auto& c : cases) {
        const Host host = hostWith(c.status, c.discovery);
        EXPECT_EQ(DeviceRow::dotColor(host), c.dot) << c.help;
        EXPECT_EQ(DeviceRow::statusHelp(host), c.help);
    }
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(DeviceRow::statusHelp(hostWith(S::alive, D::arp)),
              "Présent (répond à ARP, pas au ping)");
}

TEST(DeviceRow, LatencyTintByThreshold) {
    const struct {
        std::optional<double> rtt;
        ThemeColor tint;
    } cases[] = {
        {std::nullopt, Theme::textFaint},
        {0.0, Theme::alive},
        {4.99, Theme::alive},
        {5.0, Theme::textDim},
        {49.99, Theme::textDim},
        {50.0, Theme::accent},
        {std::numeric_limits<double>::quiet_NaN(), Theme::accent},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceRow::latencyTint(c.rtt), c.tint) << c.rtt.value_or(-1);
    }
}

TEST(DeviceRow, VendorFallbackTakesTheFirstRuleThatApplies) {
    LanguageGuard english(AppLanguage::en);
    const struct {
        std::optional<std::string> mac;
        std::optional<VendorStatus> status;
        const char* expected;
    } cases[] = {
        {"02:11:22:33:44:55", VendorStatus::notFound, "Private address"},
        {"00:11:22:33:44:55", VendorStatus::notFound, "Unknown vendor"},
        {std::nullopt, VendorStatus::localAddress, "Private address"},
        {std::nullopt, VendorStatus::queryFailed, "—"},
        {"00:11:22:33:44:55", std::nullopt, "—"},
    };
    for (const auto& c : cases) {
        Host host = hostWith(Host::Status::alive, std::nullopt);
        host.mac = c.mac;
        host.vendorStatus = c.status;
        EXPECT_EQ(DeviceRow::vendorFallback(host), c.expected) << c.mac.value_or("no MAC");
    }
}

TEST(DeviceRow, ServicesCellShowsThreeOfEachKindAndCountsTheRest) {
    Host host = hostWith(Host::Status::alive, std::nullopt);
    host.services = {"SSH", "Web", "SMB", "AFP"};
    host.openPorts = {22, 80};
    auto cell = DeviceRow::servicesCell(host);
    EXPECT_EQ(cell.services.size(), 3u);
    EXPECT_EQ(cell.ports.size(), 2u);
    EXPECT_EQ(cell.overflow, 1);

    host.services.push_back("IPP");
    host.openPorts = {21, 22, 23, 80, 443};
    cell = DeviceRow::servicesCell(host);
    EXPECT_EQ(cell.services.size(), 3u);
    EXPECT_EQ(cell.ports.size(), 3u);
    EXPECT_EQ(cell.overflow, 4);
    EXPECT_FALSE(cell.serviceTitle);
}

TEST(DeviceRow, ServiceTitleShowsOnlyWithoutServicesAndPorts) {
    Host host = hostWith(Host::Status::alive, std::nullopt);
    host.serviceTitle = "Router admin";
    EXPECT_EQ(DeviceRow::servicesCell(host).serviceTitle, "Router admin");
    host.openPorts = {80};
    const auto cell = DeviceRow::servicesCell(host);
    EXPECT_FALSE(cell.serviceTitle);
    EXPECT_EQ(cell.ports.size(), 1u);
}

TEST(DeviceRow, PortChipsNameTheServiceAndTheConnection) {
    LanguageGuard english(AppLanguage::en);
    Host host = hostWith(Host::Status::alive, std::nullopt);
    host.openPorts = {22, 47123};
    auto cell = DeviceRow::servicesCell(host);
    ASSERT_EQ(cell.ports.size(), 2u);
    EXPECT_EQ(cell.ports[0].text, "ssh");
    EXPECT_TRUE(cell.ports[0].hasAction);
    EXPECT_EQ(cell.ports[0].help.rfind("Port 22: open ", 0), 0u) << cell.ports[0].help;
    EXPECT_EQ(cell.ports[1].text, "47123");
    EXPECT_FALSE(cell.ports[1].hasAction);
    EXPECT_EQ(cell.ports[1].help, "Port 47123");

    LanguageGuard french(AppLanguage::fr);
    cell = DeviceRow::servicesCell(host);
    EXPECT_EQ(cell.ports[0].help.rfind("Port 22 : ouvrir ", 0), 0u) << cell.ports[0].help;
}

TEST(DeviceRow, ServiceChipsOpenWhatTheyName) {
    LanguageGuard english(AppLanguage::en);
    Host host = hostWith(Host::Status::alive, std::nullopt);
    host.services = {"SSH", "Nothing Known"};
    const auto cell = DeviceRow::servicesCell(host);
    ASSERT_EQ(cell.services.size(), 2u);
    EXPECT_TRUE(cell.services[0].hasAction);
    EXPECT_EQ(cell.services[0].help.rfind("Open ", 0), 0u);
    EXPECT_EQ(cell.services[0].entry, "SSH");
    EXPECT_FALSE(cell.services[1].hasAction);
    EXPECT_EQ(cell.services[1].help, "Nothing Known");
}

TEST(DeviceRow, HighlightMarksTheFirstMatchIgnoringCase) {
    using R = DeviceRow::Range;
    EXPECT_EQ(DeviceRow::highlight("Box box", "box"), (R{0, 3}));
    EXPECT_EQ(DeviceRow::highlight("my BOX", "box"), (R{3, 3}));
    EXPECT_EQ(DeviceRow::highlight("Éric", "éR"), (R{0, 2}));
    EXPECT_EQ(DeviceRow::highlight("printer", ""), std::nullopt);
    EXPECT_EQ(DeviceRow::highlight("printer", "nas"), std::nullopt);
    EXPECT_EQ(DeviceRow::highlight("a b", " "), (R{1, 1}));
}

} // namespace
} // namespace quarry
