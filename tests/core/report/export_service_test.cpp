#include "core/report/export_service.h"

#include "core/model/host_fields.h"
#include "core/model/localization.h"
#include "core/report/snapshot_io.h"
#include "support/host_samples.h"
#include "support/language_guard.h"
#include "support/locale_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace quarry {
namespace {

using ExportService::Row;
using namespace std::chrono;

class ExportServiceTest : public ::testing::Test {
protected:
    LanguageGuard english{AppLanguage::en};
};

Row row(std::string ip) {
    Row r;
    r.ip = std::move(ip);
    return r;
}

// 2025-01-31 09:05:00 in UTC; tests that print local time run with TZ=UTC.
const system_clock::time_point kMorning = sys_days{2025y / 1 / 31} + 9h + 5min;

const std::string kHeader = "IP,Label,Hostname,MAC,Vendor,RTT (ms),TTL,Open Ports,NetBIOS Name,"
                            "Workgroup,Service Title,Status\n";

TEST_F(ExportServiceTest, RowsFlattenHostsWithFallbacksLabelsAndDeviceType) {
    Host tv;
    tv.ip = "10.0.0.5";
    tv.bonjourName = "Living Room";
    tv.model = "Chromecast Ultra";
    tv.hostname = std::nullopt;
    tv.services = {"Chromecast"};
    tv.openPorts = {8009};
    tv.role = Host::Role::gateway;
    tv.vendorStatus = VendorStatus::matched;
    Host plain;
    plain.ip = "10.0.0.6";
    plain.hostname = "";
    plain.bonjourName = "ignored";
    plain.serviceTitle = "Login";
    plain.model = "ignored";
    plain.status = Host::Status::dead;

    int calls = 0;
    auto rows = ExportService::rows({tv, plain}, [&](const Host& h) -> std::optional<std::string> {
        ++calls;
        return h.ip == "10.0.0.5" ? std::optional<std::string>("TV") : std::nullopt;
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rows[0].label, "TV");
    EXPECT_EQ(rows[0].hostname, "Living Room");
    EXPECT_EQ(rows[0].serviceTitle, "Chromecast Ultra");
    EXPECT_EQ(rows[0].role, Host::Role::gateway);
    EXPECT_EQ(rows[0].vendorStatus, VendorStatus::matched);
    EXPECT_EQ(rows[0].deviceType, std::nullopt) << "router 4 against tv 7: a conflict";
    EXPECT_EQ(rows[1].label, std::nullopt);
    EXPECT_EQ(rows[1].hostname, "") << "an empty host name is present";
    EXPECT_EQ(rows[1].serviceTitle, "Login");
    EXPECT_EQ(rows[1].status, Host::Status::dead);

    tv.role = std::nullopt;
    EXPECT_EQ(ExportService::rows({tv})[0].deviceType, "tv");
}

TEST_F(ExportServiceTest, CsvWritesOneLinePerRowWithEscapedCells) {
    EXPECT_EQ(ExportService::csv({}), kHeader);

    Row full = row("192.168.1.1");
    full.label = "Box";
    full.hostname = "box.lan";
    full.mac = "aa:bb:cc:dd:ee:ff";
    full.vendor = "Acme, Inc.";
    full.rttMs = 0.25;
    full.ttl = 64;
    full.openPorts = {53, 80, 443};
    full.netbiosName = "BOX";
    full.workgroup = "WORKGROUP";
    full.serviceTitle = "The \"best\" box";
    Row model = row("192.168.1.2");
    model.serviceTitle = "MacBookPro18,3";
    model.rttMs = 12.96;
    Row huge = row("192.168.1.4");
    huge.rttMs = 1e300; // only a damaged saved scan holds such a value; it still prints
    model.status = Host::Status::dead;
    Row lines = row("192.168.1.3");
    lines.hostname = "two\nlines";
    lines.netbiosName = "carriage\rreturn";
    lines.status = Host::Status::scanning;

    EXPECT_EQ(ExportService::csv({full, model, lines}),
              kHeader +
                  "192.168.1.1,Box,box.lan,aa:bb:cc:dd:ee:ff,\"Acme, Inc.\",0.2,64,53;80;443,BOX,"
                  "WORKGROUP,\"The \"\"best\"\" box\",alive\n"
                  "192.168.1.2,,,,,13.0,,,,,\"MacBookPro18,3\",dead\n"
                  "192.168.1.3,,\"two\nlines\",,,,,,\"carriage\rreturn\",,,scanning\n");

    std::string hugeLine = ExportService::csv({huge}).substr(kHeader.size());
    std::string rtt = hugeLine.substr(std::string("192.168.1.4,,,,,").size());
    rtt = rtt.substr(0, rtt.find(','));
    EXPECT_EQ(rtt.size(), 303u) << "301 digits, a point and one decimal";
    EXPECT_TRUE(rtt.starts_with("1000000000000000052") && rtt.ends_with(".0")) << rtt;
}

// Names and titles come from devices on the network: a cell must neither run as a spreadsheet
// formula nor drive the terminal the CSV is printed to.
TEST_F(ExportServiceTest, CsvDisarmsFormulasAndTerminalControls) {
    struct Case {
        std::string title;
        std::string cell;
    };
    const std::vector<Case> cases = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\r=1", "\"'\r=1\""},
        {"Router = gateway", "Router = gateway"},
        {"=\x1b]52;c;cGF5bG9hZA==\x07", "'=\uFFFD]52;c;cGF5bG9hZA==\uFFFD"},
        {"ok\x1b[2Jtitle\xc2\x9b", "ok\uFFFD[2Jtitle\uFFFD"},
        {"latin-1 caf\xe9", "latin-1 caf\uFFFD"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Row r = row("10.0.0.1");
        r.serviceTitle = c.title;
        EXPECT_EQ(ExportService::csv({r}), kHeader + "10.0.0.1,,,,,,,,,," + c.cell + ",alive\n")
            << c.title;
    }
}

TEST_F(ExportServiceTest, JsonLeavesAbsentFieldsOutAndReadsBack) {
    EXPECT_EQ(ExportService::json({}).value(), "[]");

    Row full = row("192.168.1.1/");
    full.label = "Box";
    full.hostname = "box.lan";
    full.mac = "aa:bb:cc:dd:ee:ff";
    full.vendor = "Acme";
    full.rttMs = 1.5;
    full.ttl = 64;
    full.openPorts = {53, 80};
    full.netbiosName = "BOX";
    full.workgroup = "WG";
    full.serviceTitle = "Login";
    full.vendorStatus = VendorStatus::notFound;
    full.role = Host::Role::thisMac;
    full.deviceType = "router";
    full.status = Host::Status::dead;
    Row bare = row("192.168.1.2");

    auto text = ExportService::json({full, bare});
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_NE(text->find("\"ip\": \"192.168.1.1/\""), std::string::npos) << "slash unescaped";
    EXPECT_NE(text->find("\n    \"deviceType\""), std::string::npos) << "one member per line";

    auto parsed = nlohmann::json::parse(*text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"deviceType", "hostname", "ip", "label", "mac",
                                        "netbiosName", "openPorts", "role", "rttMs", "serviceTitle",
                                        "status", "ttl", "vendor", "vendorStatus", "workgroup"}));
    EXPECT_EQ(parsed[0]["status"], nlohmann::json::parse(R"({"dead":{}})"));
    EXPECT_EQ(parsed[0]["role"], "thisMac");
    EXPECT_EQ(parsed[0]["vendorStatus"], "notFound");
    EXPECT_EQ(parsed[1], nlohmann::json::parse(R"({"ip":"192.168.1.2","openPorts":[],
                                                  "status":{"alive":{}}})"));

    auto back = ExportService::rowsFromJson(*text);
    ASSERT_TRUE(back) << back.error().message;
    ASSERT_EQ(back->size(), 2u);
    const Row& r = (*back)[0];
    EXPECT_EQ(r.ip, full.ip);
    EXPECT_EQ(r.label, full.label);
    EXPECT_EQ(r.rttMs, full.rttMs);
    EXPECT_EQ(r.ttl, full.ttl);
    EXPECT_EQ(r.openPorts, full.openPorts);
    EXPECT_EQ(r.vendorStatus, full.vendorStatus);
    EXPECT_EQ(r.role, full.role);
    EXPECT_EQ(r.deviceType, full.deviceType);
    EXPECT_EQ(r.status, full.status);
    EXPECT_EQ((*back)[1].hostname, std::nullopt);
    EXPECT_EQ(ExportService::json(*back).value(), *text);
}

TEST_F(ExportServiceTest, JsonRefusesWhatItCannotWriteOrRead) {
    Row r = row("10.0.0.1");
    r.rttMs = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ExportService::json({r}));
    r.rttMs = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ExportService::json({r}));

    const std::vector<std::string> bad = {
        R"([{"openPorts":[],"status":{"alive":{}}}])",
        R"([{"ip":"10.0.0.1","status":{"alive":{}}}])",
        R"([{"ip":"10.0.0.1","openPorts":[]}])",
        R"([{"ip":"10.0.0.1","openPorts":[],"status":{}}])",
        R"([{"ip":"10.0.0.1","openPorts":[],"status":{"alive":{}},"role":"router"}])",
        R"([{"ip":"10.0.0.1","openPorts":[],"status":{"alive":{}},"vendorStatus":"other"}])",
        R"([{"ip":"10.0.0.1","openPorts":["22"],"status":{"alive":{}}}])",
        R"({"ip":"10.0.0.1"})",
        R"([{"ip":"10.0.0.1","openPorts":[],"status":{"alive":{}})",
    };
    for (const std::string& text : bad)
        EXPECT_FALSE(ExportService::rowsFromJson(text)) << text;
    EXPECT_TRUE(ExportService::rowsFromJson(
        R"([{"ip":"10.0.0.1","openPorts":[],"status":{"alive":{}},"extra":1,"label":null}])"));
}

// The reader names its keys by hand: a finding that the writer exports and the reader forgets
// would come back empty.
TEST_F(ExportServiceTest, EveryExportedFindingComesBackFromTheReader) {
    Row full = row("");
    HostFields::forEach([&](const auto& field) { testing::giveSample(full.*field.member); });
    full.label = "desk";
    full.deviceType = "router";

    const auto text = ExportService::json({full});
    ASSERT_TRUE(text) << text.error().message;
    const auto back = ExportService::rowsFromJson(*text);
    ASSERT_TRUE(back) << back.error().message;
    ASSERT_EQ(back->size(), 1u);
    const Row& read = back->front();
    HostFields::forEach([&](const auto& field) {
        if (field.exported()) {
            EXPECT_TRUE(read.*field.member == full.*field.member) << field.key;
        }
    });
    EXPECT_EQ(read.label, full.label);
    EXPECT_EQ(read.deviceType, full.deviceType);
}

// JSON has no NaN or infinity: both writers refuse such a number in any field, never write it
// as null, and name the field.
TEST_F(ExportServiceTest, EveryNumberFindingThatJsonCannotHoldIsRefusedByBothWriters) {
    HostFields::forEach([&](const auto& field) {
        using Value = typename std::decay_t<decltype(field)>::Value;
        if constexpr (std::is_same_v<Value, std::optional<double>>) {
            for (double bad :
                 {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity()}) {
                Row r = row("10.0.0.1");
                r.*field.member = bad;
                if (field.exported()) {
                    const auto text = ExportService::json({r});
                    ASSERT_FALSE(text) << field.key;
                    EXPECT_NE(text.error().message.find(std::string(field.key)), std::string::npos)
                        << text.error().message;
                }
                if (field.saved()) {
                    ScanSnapshot snapshot;
                    snapshot.hosts = {r};
                    const auto bytes = SnapshotIO::encode(snapshot);
                    ASSERT_FALSE(bytes) << field.key;
                    EXPECT_EQ(bytes.error().codingPath, "hosts[0]." + std::string(field.key));
                }
            }
        }
    });
}

TEST_F(ExportServiceTest, IpPortListHasOneLinePerOpenPort) {
    Row a = row("10.0.0.5");
    a.openPorts = {22, 80};
    Row b = row("10.0.0.6");
    EXPECT_EQ(ExportService::ipPortList({a, b}), "10.0.0.5:22\n10.0.0.5:80\n");
    EXPECT_EQ(ExportService::ipPortList({b}), "");
    EXPECT_EQ(ExportService::ipPortList({}), "");
}

class ExportInUtc : public ExportServiceTest {
protected:
    void SetUp() override {
        ExportServiceTest::SetUp();
        m_zone.emplace("UTC");
    }
    void TearDown() override {
        m_zone.reset();
        ExportServiceTest::TearDown();
    }

private:
    std::optional<TimeZoneGuard> m_zone;
};

std::vector<Row> workedExample() {
    Row box = row("192.168.1.1");
    box.hostname = "box.lan";
    box.role = Host::Role::gateway;
    box.vendor = "Acme";
    box.openPorts = {53, 80, 443};
    box.serviceTitle = "Login";
    return {box, row("192.168.1.20")};
}

TEST_F(ExportInUtc, TextReportLaysOutPaddedColumns) {
    const std::string rule(60, '-');
    EXPECT_EQ(ExportService::textReport(workedExample(), "192.168.1.0/24", 254, 2, kMorning),
              "Quarrymap Report\n"
              "Generated: 2025-01-31 09:05\n"
              "Range: 192.168.1.0/24\n"
              "Addresses probed: 254\n"
              "Devices found: 2\n" +
                  rule + "\n" +
                  "IP               Name                  Vendor                Status    Ports\n" +
                  rule + "\n" +
                  "192.168.1.1      box.lan (gateway)     Acme                  alive     53, 80, "
                  "443 \u00B7 Login\n"
                  "192.168.1.20     \u2014                     \u2014                     alive  "
                  "   \u2014\n");

    EXPECT_EQ(ExportService::textReport({}, "", 0, 0, kMorning),
              "Quarrymap Report\nGenerated: 2025-01-31 09:05\nAddresses probed: 0\n"
              "Devices found: 0\n" +
                  rule +
                  "\nIP               Name                  Vendor                Status    "
                  "Ports\n" +
                  rule + "\n");
}

TEST_F(ExportInUtc, TextReportSpeaksFrenchButKeepsStatusWords) {
    Row self = row("192.168.1.10");
    self.role = Host::Role::thisMac;
    {
        LanguageGuard french(AppLanguage::fr);
        std::string report = ExportService::textReport(workedExample(), "", 254, 2, kMorning);
        EXPECT_NE(report.find("Rapport Quarrymap\nGénéré le : 2025-01-31 09:05\n"
                              "Adresses sondées : 254\nAppareils trouvés : 2\n"),
                  std::string::npos);
        EXPECT_NE(
            report.find("\nIP               Nom                   Fabricant             État      "
                        "Ports\n"),
            std::string::npos);
        EXPECT_NE(report.find("box.lan (passerelle)  Acme                  alive"),
                  std::string::npos);

        EXPECT_NE(
            ExportService::textReport({self}, "", 1, 1, kMorning).find("\u2014 (cet ordinateur)"),
            std::string::npos);
    }
    EXPECT_NE(ExportService::textReport({self}, "", 1, 1, kMorning).find("\u2014 (this computer)"),
              std::string::npos);
}

TEST_F(ExportInUtc, TextReportWidensColumnsByCharactersNotBytes) {
    Row labelled = row("10.0.0.1");
    labelled.label = std::string(30, 'x');
    Row accented = row("10.0.0.2");
    accented.vendor = "Télé\u0301vision"; // one decomposed accent: 10 characters
    std::string report = ExportService::textReport({labelled, accented}, "", 2, 2, kMorning);
    EXPECT_NE(report.find("\nIP               Name" + std::string(30 - 4 + 2, ' ') + "Vendor"),
              std::string::npos);
    EXPECT_NE(report.find("10.0.0.2         \u2014" + std::string(29 + 2, ' ') +
                          "Télé\u0301vision" + std::string(10 + 2, ' ') + "alive"),
              std::string::npos);
    for (std::size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_NE(report[end - 1], ' ') << "no line ends in spaces";
}

TEST_F(ExportInUtc, TextReportNeutralisesTerminalControlsFromPeers) {
    Row evil = row("10.0.0.9");
    evil.hostname = "pwn\x1b]0;owned\x07\x1b[2J";
    evil.vendor = "Ven\ndor";
    evil.serviceTitle = "SSH-2.0-x\x9b"
                        "31m\xc2\x9b"
                        "31m";
    std::string report = ExportService::textReport({evil}, "10.0.0.9\r", 1, 1, kMorning);
    for (char c : report)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_EQ(report.find("\xc2\x9b"), std::string::npos) << "no C1 control introducer";
    EXPECT_NE(report.find("pwn\uFFFD]0;owned\uFFFD\uFFFD[2J"), std::string::npos);
    EXPECT_NE(report.find("Ven\uFFFDdor"), std::string::npos);
    EXPECT_NE(report.find("\u00B7 SSH-2.0-x\uFFFD31m\uFFFD31m\n"), std::string::npos);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 9) << "one line per row";
}

TEST_F(ExportInUtc, DefaultFileNameUsesLocalMinute) {
    EXPECT_EQ(ExportService::defaultFileName("csv", kMorning), "Quarrymap-2025-01-31-0905.csv");
    TimeZoneGuard paris("Europe/Paris");
    EXPECT_EQ(ExportService::defaultFileName("txt", kMorning), "Quarrymap-2025-01-31-1005.txt");
}

// Numbers keep their point when the process runs under a locale whose decimal separator is a
// comma (the window sets the user's locale for the whole process).
TEST_F(ExportInUtc, NumbersKeepTheirPointUnderAFrenchLocale) {
    FrenchLocale french;
    if (!french.active())
        GTEST_SKIP() << french.why();
    Row r = row("10.0.0.1");
    r.rttMs = 1234.56;
    r.ttl = 64;
    r.openPorts = {8080};
    EXPECT_EQ(ExportService::csv({r}), kHeader + "10.0.0.1,,,,,1234.6,64,8080,,,,alive\n");
    auto text = ExportService::json({r});
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"rttMs\": 1234.56"), std::string::npos) << *text;
    auto back = ExportService::rowsFromJson(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0].rttMs, 1234.56);
    std::string report = ExportService::textReport({r}, "", 65536, 1234, kMorning);
    EXPECT_NE(report.find("Addresses probed: 65536\nDevices found: 1234\n"), std::string::npos);
}

} // namespace
} // namespace quarry
