// How a host is shown in the table and the inspector, checked without a display.
#include "app/model/device/host_presenter.h"

#include "app/model/host_fixtures.h"
#include "core/report/device_type.h"
#include "support/language_guard.h"

#include <gtest/gtest.h>

namespace quarry {
namespace {

using Connection = HostActions::Connection;
using test::hostAt;

TEST(HostPresenter, NameIsTheLabelElseTheDisplayNameAndTitleFallsBackToTheAddress) {
    Host host = hostAt("10.0.0.9");
    auto name = HostPresenter::name(host, {});
    EXPECT_EQ(name.text, std::nullopt);
    EXPECT_FALSE(name.isLabel);
    EXPECT_EQ(HostPresenter::title(host, {}), "10.0.0.9");

    host.hostname = "nas.home.lan";
    name = HostPresenter::name(host, {});
    EXPECT_EQ(name.text, "nas");
    EXPECT_FALSE(name.isLabel);
    EXPECT_EQ(HostPresenter::title(host, {}), "nas");
    EXPECT_EQ(HostPresenter::storedLabel(host, {}), "");

    host.mac = "aa:bb:cc:dd:ee:01";
    const LabelTable labels{{"aa:bb:cc:dd:ee:01", "Attic NAS"}};
    name = HostPresenter::name(host, labels);
    EXPECT_EQ(name.text, "Attic NAS");
    EXPECT_TRUE(name.isLabel);
    EXPECT_EQ(HostPresenter::title(host, labels), "Attic NAS");
    EXPECT_EQ(HostPresenter::storedLabel(host, labels), "Attic NAS");
}

TEST(HostPresenter, StatusFollowsStatusAndDiscovery) {
    LanguageGuard english(AppLanguage::en);
    using S = Host::Status;
    using D = Host::Discovery;
    const struct {
        S status;
        std::optional<D> discovery;
        ThemeColor colour;
        const char* help; // the table's dot
        const char* text; // the inspector's line
    } cases[] = {
        {S::scanning, D::arp, Theme::accent, "Checking…", "Checking…"},
        {S::alive, D::arp, Theme::arp, "Present (answers ARP, not ping)", "Present, ping blocked"},
        {S::alive, D::tcp, Theme::tcp, "Present (open TCP port, ping blocked)",
         "Open port, ping blocked"},
        {S::alive, D::icmp, Theme::alive, "Responds to ping", "Online"},
        {S::alive, std::nullopt, Theme::alive, "Responds to ping", "Online"},
        {S::dead, D::tcp, Theme::textFaint, "No response", "Unresponsive"},
    };
    for (const auto& c : cases) {
        Host host = hostAt("10.0.0.1");
        host.status = c.status;
        host.discoveredBy = c.discovery;
        EXPECT_EQ(HostPresenter::statusColor(host), c.colour) << c.help;
        EXPECT_EQ(HostPresenter::statusHelp(host), c.help);
        EXPECT_EQ(HostPresenter::statusText(host), c.text);
    }
    LanguageGuard french(AppLanguage::fr);
    Host host = hostAt("10.0.0.1");
    host.discoveredBy = D::arp;
    EXPECT_EQ(HostPresenter::statusHelp(host), "Présent (répond à ARP, pas au ping)");
    EXPECT_EQ(HostPresenter::statusText(host), "Présent, ping bloqué");
}

TEST(HostPresenter, TypeTextsFollowTheConfidenceAndKeepTheFrenchSpaceBeforeTheColon) {
    using C = DeviceClassification::Confidence;
    const std::vector<std::string> reasons = {"a", "b", "c", "d", "e", "f"};
    const HostPresenter::Estimate probable({DeviceType::printer, C::probable, reasons, "printer"});
    const HostPresenter::Estimate strong({DeviceType::printer, C::strong, {"a"}, "printer"});
    const HostPresenter::Estimate unknown({DeviceType::unknown, C::probable, {}, "questionmark"});
    {
        LanguageGuard french(AppLanguage::fr);
        const std::string printer = label(DeviceType::printer);
        EXPECT_EQ(probable.line(), "Type probable : " + printer);
        EXPECT_EQ(strong.line(), "Type : " + printer);
        EXPECT_EQ(unknown.line(), "Type inconnu");
        EXPECT_EQ(probable.help(), "Probablement : " + printer);
    }
    LanguageGuard english(AppLanguage::en);
    const std::string printer = label(DeviceType::printer);
    const struct {
        const HostPresenter::Estimate& estimate;
        const char* name;
        bool known;
        bool faded;
        std::optional<std::string> caption;
        std::string line;
        std::string help;
    } cases[] = {
        {probable, "probable", true, true, "probably " + printer, "Probable type: " + printer,
         "Probably: " + printer},
        {strong, "strong", true, false, printer, "Type: " + printer, printer},
        {unknown, "unknown", false, false, std::nullopt, "Unknown type", unknown.evidence()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.estimate.isKnown(), c.known) << c.name;
        EXPECT_EQ(c.estimate.isFaded(), c.faded) << c.name;
        EXPECT_EQ(c.estimate.caption(), c.caption) << c.name;
        EXPECT_EQ(c.estimate.line(), c.line) << c.name;
        EXPECT_EQ(c.estimate.help(), c.help) << c.name;
    }
    EXPECT_FALSE(unknown.help().empty());
    EXPECT_EQ(probable.shownReasons(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(strong.shownReasons(), (std::vector<std::string>{"a"}));
}

TEST(HostPresenter, ServicesCellShowsThreeOfEachKindAndCountsTheRest) {
    Host host = hostAt("10.0.0.1");
    host.serviceTitle = "Router admin";
    EXPECT_EQ(HostPresenter::servicesCell(host).serviceTitle, "Router admin");

    host.services = {"SSH", "Web", "SMB", "AFP"};
    host.openPorts = {22, 80};
    auto cell = HostPresenter::servicesCell(host);
    EXPECT_EQ(cell.services.size(), 3u);
    EXPECT_EQ(cell.ports.size(), 2u);
    EXPECT_EQ(cell.overflow, 1);
    EXPECT_FALSE(cell.serviceTitle) << "only without services and ports";

    host.services.push_back("IPP");
    host.openPorts = {21, 22, 23, 80, 443};
    cell = HostPresenter::servicesCell(host);
    EXPECT_EQ(cell.services.size(), 3u);
    EXPECT_EQ(cell.ports.size(), 3u);
    EXPECT_EQ(cell.overflow, 4);

    host.services.clear();
    host.openPorts = {80};
    cell = HostPresenter::servicesCell(host);
    EXPECT_FALSE(cell.serviceTitle);
    EXPECT_EQ(cell.ports.size(), 1u);
}

TEST(HostPresenter, TableChipsNameTheServiceAndTheConnection) {
    LanguageGuard english(AppLanguage::en);
    Host host = hostAt("10.0.0.1");
    host.services = {"SSH", "Nothing Known"};
    host.openPorts = {22, 47123};
    auto cell = HostPresenter::servicesCell(host);
    ASSERT_EQ(cell.services.size(), 2u);
    EXPECT_TRUE(cell.services[0].hasAction);
    EXPECT_EQ(cell.services[0].help.rfind("Open ", 0), 0u);
    EXPECT_EQ(cell.services[0].entry, "SSH");
    EXPECT_FALSE(cell.services[1].hasAction);
    EXPECT_EQ(cell.services[1].help, "Nothing Known");
    ASSERT_EQ(cell.ports.size(), 2u);
    EXPECT_EQ(cell.ports[0].text, "ssh");
    EXPECT_TRUE(cell.ports[0].hasAction);
    EXPECT_EQ(cell.ports[0].help.rfind("Port 22: open ", 0), 0u) << cell.ports[0].help;
    EXPECT_EQ(cell.ports[1].text, "47123");
    EXPECT_FALSE(cell.ports[1].hasAction);
    EXPECT_EQ(cell.ports[1].help, "Port 47123");

    LanguageGuard french(AppLanguage::fr);
    cell = HostPresenter::servicesCell(host);
    EXPECT_EQ(cell.ports[0].help.rfind("Port 22 : ouvrir ", 0), 0u) << cell.ports[0].help;
}

TEST(HostPresenter, InspectorChipTextsAndTooltips) {
    LanguageGuard english(AppLanguage::en);
    EXPECT_EQ(HostPresenter::portChipText(22), "22 ssh");
    EXPECT_EQ(HostPresenter::portChipText(47123), "47123");
    EXPECT_EQ(HostPresenter::unknownPortTooltip(47123), "Port 47123: no known action");
    EXPECT_EQ(HostPresenter::openTooltip(Connection::http, 8080), "Open HTTP on port 8080");
    EXPECT_EQ(HostPresenter::openTooltip(Connection::ssh, std::nullopt), "Open SSH");
    EXPECT_EQ(HostPresenter::chipText("a\nb"), "a b");
    EXPECT_EQ(HostPresenter::chipText("ééééé", 3), "ééé…");
    EXPECT_EQ(HostPresenter::chipText("ééé", 3), "ééé");
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(HostPresenter::unknownPortTooltip(9), "Port 9 : aucune action connue");
    EXPECT_EQ(HostPresenter::openTooltip(Connection::http, 8080), "Ouvrir HTTP sur le port 8080");
}

} // namespace
} // namespace quarry
