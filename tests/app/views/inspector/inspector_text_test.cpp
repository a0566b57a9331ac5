// The inspector's texts and rules that depend only on a host, a classification or samples.
#include "app/views/inspector/inspector_text.h"

#include "../../model/host_fixtures.h"
#include "app/model/text/format.h"
#include "core/model/vendor_status.h"
#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <set>

namespace quarry {
namespace {

using Connection = HostActions::Connection;
using test::hostAt;

TEST(InspectorText, HighlightsByWellKnownPortFirstThenByExactBonjourName) {
    struct Case {
        std::vector<int> ports;
        std::vector<std::string> services;
        std::set<Connection> highlighted;
    };
    const std::vector<Case> cases = {
        {{8080}, {}, {Connection::http}},
        {{139}, {}, {Connection::smb}},
        {{}, {"SSH"}, {Connection::ssh}},
        {{}, {"ssh"}, {}}, // letter case counts
        {{}, {"Screen Sharing"}, {Connection::vnc}},
        {{}, {"Partage d'écran"}, {Connection::vnc}},
        {{}, {"HTTPS", "AFP"}, {Connection::https, Connection::afp}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        Host host = hostAt("10.0.0.9");
        host.openPorts = c.ports;
        host.services = c.services;
        for (const auto connection : CaseList<Connection>::values) {
            EXPECT_EQ(InspectorText::highlights(connection, host),
                      c.highlighted.contains(connection))
                << rawValue(connection) << " ports " << c.ports.size() << " services "
                << c.services.size();
        }
    }
    // The ping button has no port and no Bonjour name: never highlighted.
    Host everything = hostAt("10.0.0.9");
    for (int port = 1; port < 10000; ++port) {
        everything.openPorts.push_back(port);
    }
    EXPECT_FALSE(InspectorText::highlights(Connection::ping, everything));
}

TEST(InspectorText, BatchAddressLineListsTwelveThenAnEllipsis) {
    std::vector<Host> hosts;
    for (int i = 1; i <= 13; ++i) {
        hosts.push_back(hostAt("10.0.0." + std::to_string(i)));
    }
    std::vector<Host> twelve(hosts.begin(), hosts.begin() + 12);
    EXPECT_EQ(InspectorText::addressLine(twelve).find("…"), std::string::npos);
    EXPECT_TRUE(InspectorText::addressLine(twelve).ends_with("10.0.0.11, 10.0.0.12"));
    EXPECT_TRUE(InspectorText::addressLine(hosts).ends_with("10.0.0.12, …"));
    EXPECT_TRUE(InspectorText::addressLine(hosts).starts_with("10.0.0.1, 10.0.0.2, "));
}

TEST(InspectorText, CountsSelectedDevicesInBothLanguages) {
    {
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(InspectorText::selectedCountText(2), "2 appareils sélectionnés");
        EXPECT_EQ(InspectorText::selectedCountText(1), "1 appareil sélectionné");
    }
    LanguageGuard english(AppLanguage::en);
    EXPECT_EQ(InspectorText::selectedCountText(2), "2 selected devices");
    EXPECT_EQ(InspectorText::selectedCountText(0), "0 selected device");
}

TEST(InspectorText, LossRoundsHalvesAwayFromZero) {
    using S = std::vector<std::optional<double>>;
    const std::optional<double> lost;
    EXPECT_EQ(InspectorText::lossText({}), std::nullopt);
    EXPECT_EQ(InspectorText::lossText(S{1.0}), "0 %");
    EXPECT_EQ(InspectorText::lossText(S{lost, 1.0}), "50 %");
    EXPECT_EQ(InspectorText::lossText(S{lost, 1.0, 1.0}), "33 %");
    EXPECT_EQ(InspectorText::lossText(S{lost, lost, 1.0}), "67 %");
    EXPECT_EQ(InspectorText::lossText(S{lost, 1, 1, 1, 1, 1, 1, 1}), "13 %");
    EXPECT_EQ(InspectorText::lossText(S{lost, lost}), "100 %");
}

std::vector<std::string> labelsOf(const std::vector<InspectorText::InfoRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        out.push_back(row.label);
    }
    return out;
}

TEST(InspectorText, InfoRowsLeaveOutAbsentValues) {
    LanguageGuard english(AppLanguage::en);
    Host bare = hostAt("10.0.0.9");
    EXPECT_TRUE(InspectorText::infoRows(bare).empty());

    Host host = bare;
    host.workgroup = "HOME"; // without a NetBIOS name: no row
    host.hostname = "";      // empty counts as absent
    EXPECT_TRUE(InspectorText::infoRows(host).empty());

    host.netbiosName = "ATTIC";
    host.vendorStatus = VendorStatus::notFound;
    host.rttMs = 0.42;
    host.ttl = 128;
    host.mac = "aa:bb:cc:dd:ee:01";
    const auto rows = InspectorText::infoRows(host);
    EXPECT_EQ(labelsOf(rows),
              (std::vector<std::string>{"NetBIOS", "MAC Address", "Vendor", "Latency", "TTL"}));
    EXPECT_EQ(rows[0].value, "ATTIC · HOME");
    EXPECT_TRUE(rows[1].mono);
    EXPECT_EQ(rows[2].value, label(VendorStatus::notFound));
    EXPECT_TRUE(rows[2].dim);
    EXPECT_EQ(rows[3].value, "0.4 ms");
    EXPECT_TRUE(rows[3].mono);
    EXPECT_EQ(rows[4].value, *Format::ttlHint(128));

    host.vendor = "Inkwell Devices";
    host.workgroup.reset();
    const auto named = InspectorText::infoRows(host);
    EXPECT_EQ(named[0].value, "ATTIC");
    EXPECT_EQ(named[2].value, "Inkwell Devices");
    EXPECT_FALSE(named[2].dim);

    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(InspectorText::infoRows(host)[3].value, "0,4 ms");
}

} // namespace
} // namespace quarry
