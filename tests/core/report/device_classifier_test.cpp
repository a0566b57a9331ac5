#include "core/report/device_classifier.h"

#include "core/model/host.h"
#include "core/model/localization.h"
#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarry {
namespace {

using Confidence = DeviceClassification::Confidence;
using Reasons = std::vector<std::string>;

class DeviceClassifierTest : public ::testing::Test {
protected:
    LanguageGuard english{AppLanguage::en};
};

// --- The decision, on chosen scores ---------------------------------------------------------

struct DecideCase {
    std::vector<std::pair<DeviceType, int>> scores;
    DeviceType type;
    Confidence confidence;
    Reasons reasons;
};

TEST_F(DeviceClassifierTest, DecisionFollowsLeadRunnerUpAndFamilyRules) {
    using enum DeviceType;
    const std::string notEnough = "Not enough clues to estimate the device type.";
    const std::vector<DecideCase> cases = {
        {{}, unknown, Confidence::probable, {notEnough}},
        {{{networkGear, 2}}, networkGear, Confidence::probable, {"networkGear"}},
        {{{mac, 9}}, mac, Confidence::strong, {"mac"}},
        {{{mac, 3}}, mac, Confidence::strong, {"mac"}},
        {{{printer, 5}, {tv, 2}}, printer, Confidence::strong, {"printer"}},
        {{{printer, 4}, {tv, 2}}, printer, Confidence::strong, {"printer"}},
        {{{printer, 4}, {tv, 3}},
         unknown,
         Confidence::probable,
         {"Conflicting clues (Printer / TV / media box); type left unknown."}},
        {{{printer, 3}, {tv, 2}},
         unknown,
         Confidence::probable,
         {"Conflicting clues (Printer / TV / media box); type left unknown."}},
        {{{printer, 2}, {tv, 2}},
         unknown,
         Confidence::probable,
         {"Conflicting clues (Printer / TV / media box); type left unknown."}},
        // Every contender is listed, not only the first two.
        {{{tv, 2}, {camera, 2}, {router, 2}},
         unknown,
         Confidence::probable,
         {"Conflicting clues (Camera / Router / gateway / TV / media box); type left unknown."}},
        {{{windows, 1}, {computer, 1}}, windows, Confidence::probable, {"computer", "windows"}},
        {{{mac, 2}, {windows, 2}}, computer, Confidence::probable, {"mac", "windows"}},
        {{{mac, 5}, {computer, 3}}, mac, Confidence::strong, {"mac", "computer"}},
        {{{linux, 2}, {computer, 2}}, linux, Confidence::probable, {"computer", "linux"}},
        {{{windows, 3}, {linux, 2}, {printer, 1}},
         computer,
         Confidence::probable,
         {"windows", "linux"}},
    };
    for (const DecideCase& c : cases) {
        DeviceClassifier::Tally tally;
        for (auto [type, score] : c.scores)
            tally.hint(type, score, std::string(rawValue(type)));
        auto result = DeviceClassifier::decide(tally, "", "");
        SCOPED_TRACE(testing::PrintToString(c.reasons));
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(result.confidence, c.confidence);
        EXPECT_EQ(result.reasons, c.reasons);
        EXPECT_EQ(result.symbol, rawValue(c.type) == "unknown"
                                     ? "questionmark.circle"
                                     : DeviceClassifier::symbol(c.type, "", ""));
    }
}

TEST_F(DeviceClassifierTest, EqualScoresAreOrderedByRawValueText) {
    DeviceClassifier::Tally tally;
    for (DeviceType type : CaseList<DeviceType>::values)
        if (type != DeviceType::unknown)
            tally.hint(type, 1, "");
    auto result = DeviceClassifier::decide(tally, "", "");
    EXPECT_EQ(result.reasons.front(),
              "Conflicting clues (Camera / Computer / Game console / IoT device / Linux / "
              "Raspberry / Mac / NAS / Switch / access point / Phone / tablet / Printer / "
              "Router / gateway / Server / Speaker / TV / media box / Watch / Windows PC); type "
              "left unknown.");
}

TEST_F(DeviceClassifierTest, EvidenceEndsByConfidenceInEachLanguage) {
    DeviceClassification strong{DeviceType::printer, Confidence::strong, {"a", "b"}, "printer"};
    DeviceClassification probable{DeviceType::nas, Confidence::probable, {"a"}, "nas"};
    DeviceClassification unknown{DeviceType::unknown, Confidence::probable, {}, ""};
    EXPECT_EQ(strong.evidence(), "a ; b.");
    EXPECT_EQ(probable.evidence(), "a. Probable estimate.");
    EXPECT_EQ(unknown.evidence(), "Not enough clues to estimate the device type.");
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(strong.evidence(), "a ; b.");
    EXPECT_EQ(probable.evidence(), "a. Estimation à confirmer.");
    EXPECT_EQ(unknown.evidence(), "Pas assez d'indices pour estimer le type d'appareil.");
}

TEST_F(DeviceClassifierTest, SymbolIsRefinedForDesktopMacsAndIpads) {
    using DeviceClassifier::symbol;
    EXPECT_EQ(symbol(DeviceType::mac, "imac21,1", ""), "desktopcomputer");
    EXPECT_EQ(symbol(DeviceType::mac, "macbookpro18,1", "studio-b"), "desktopcomputer");
    EXPECT_EQ(symbol(DeviceType::mac, "macbookpro18,1", "annes-laptop"), "laptopcomputer");
    EXPECT_EQ(symbol(DeviceType::phone, "iphone15,2", "kids-ipad"), "ipad");
    EXPECT_EQ(symbol(DeviceType::phone, "ipad13,1", ""), "ipad");
    EXPECT_EQ(symbol(DeviceType::phone, "", ""), "iphone");
    EXPECT_EQ(symbol(DeviceType::computer, "", ""), "desktopcomputer");
}

TEST_F(DeviceClassifierTest, RawValuesAreExact) {
    EXPECT_EQ(fromRawValue<DeviceType>("networkGear"), DeviceType::networkGear);
    EXPECT_EQ(fromRawValue<DeviceType>("NetworkGear"), std::nullopt);
    for (DeviceType type : CaseList<DeviceType>::values)
        EXPECT_EQ(fromRawValue<DeviceType>(rawValue(type)), type);
}

// --- Realistic hosts -------------------------------------------------------------------------

struct HostCase {
    const char* what;
    Host host;
    DeviceType type;
    Confidence confidence;
    Reasons reasons;
    std::string symbol;
};

Host makeHost(std::string ip) {
    Host h;
    h.ip = std::move(ip);
    return h;
}

TEST_F(DeviceClassifierTest, RealisticHostsGetTypeConfidenceAndReasons) {
    std::vector<HostCase> cases;

    Host router = makeHost("192.168.1.1");
    router.role = Host::Role::gateway;
    router.hostname = "livebox.home";
    router.vendor = "Sagemcom Broadband SAS";
    router.ttl = 64;
    router.openPorts = {53, 80, 443};
    cases.push_back(
        {"router",
         router,
         DeviceType::router,
         Confidence::strong,
         {"Default network gateway", "Name \u201Clivebox\u201D indicates a router or gateway",
          "Vendor Sagemcom Broadband SAS, residential gateway vendor"},
         "wifi.router"});

    Host printer = makeHost("192.168.1.30");
    printer.bonjourName = "HP LaserJet Pro M404";
    printer.vendor = "HP Inc.";
    printer.services = {"IPP", "Imprimante"};
    printer.openPorts = {80, 443, 631, 9100};
    printer.ttl = 64;
    cases.push_back(
        {"printer",
         printer,
         DeviceType::printer,
         Confidence::strong,
         {"Name \u201Chp laserjet pro m404\u201D or the service title indicates a printer",
          "Bonjour printing service", "Open printing port", "IPP with a printer identity"},
         "printer"});

    Host nas = makeHost("192.168.1.40");
    nas.hostname = "diskstation.local";
    nas.netbiosName = "DISKSTATION";
    nas.workgroup = "WORKGROUP";
    nas.vendor = "Synology Incorporated";
    nas.openPorts = {22, 80, 443, 445, 5000, 5001};
    nas.ttl = 64;
    cases.push_back({"NAS",
                     nas,
                     DeviceType::nas,
                     Confidence::strong,
                     {"Name \u201Cdiskstation\u201D indicates a NAS",
                      "Vendor Synology Incorporated, NAS vendor with an open storage service"},
                     "externaldrive.connected.to.line.below"});

    Host tv = makeHost("192.168.1.50");
    tv.hostname = "bravia-kd55.lan";
    tv.vendor = "Sony Corporation";
    tv.services = {"Chromecast"};
    tv.openPorts = {8008, 8009};
    cases.push_back({"TV",
                     tv,
                     DeviceType::tv,
                     Confidence::strong,
                     {"Name \u201Cbravia-kd55\u201D indicates a TV or media box",
                      "Chromecast service", "Google Cast (8009)"},
                     "tv"});

    Host phone = makeHost("192.168.1.60");
    phone.hostname = "Annes-iPhone.local";
    phone.model = "iPhone15,2";
    phone.openPorts = {62078};
    cases.push_back(
        {"phone",
         phone,
         DeviceType::phone,
         Confidence::strong,
         {"Model iPhone15,2", "Name \u201Cannes-iphone\u201D indicates a phone or tablet",
          "Port 62078 (iOS sync)"},
         "iphone"});

    Host linuxBox = makeHost("192.168.1.70");
    linuxBox.hostname = "debian-desktop.lan";
    linuxBox.services = {"Poste de travail", "SSH"};
    linuxBox.openPorts = {22};
    linuxBox.ttl = 64;
    cases.push_back({"Linux box",
                     linuxBox,
                     DeviceType::linux,
                     Confidence::strong,
                     {"Name \u201Cdebian-desktop\u201D indicates a Linux machine",
                      "Workstation advertised by Avahi"},
                     "terminal"});

    Host bareLinux = makeHost("192.168.1.71");
    bareLinux.openPorts = {22};
    bareLinux.ttl = 64;
    cases.push_back({"bare SSH host",
                     bareLinux,
                     DeviceType::computer,
                     Confidence::probable,
                     {"Open SSH"},
                     "desktopcomputer"});

    Host windows = makeHost("192.168.1.80");
    windows.hostname = "DESKTOP-8F3K2LQ.lan";
    windows.netbiosName = "DESKTOP-8F3K2LQ";
    windows.workgroup = "WORKGROUP";
    windows.openPorts = {135, 139, 445, 3389};
    windows.ttl = 128;
    cases.push_back({"Windows box",
                     windows,
                     DeviceType::windows,
                     Confidence::strong,
                     {"Name \u201Cdesktop-8f3k2lq\u201D follows the Windows naming convention",
                      "Windows SMB and RPC/NetBIOS services", "Remote Desktop (3389)",
                      "NetBIOS name and workgroup", "TTL 128 typical of Windows"},
                     "pc"});

    Host self = makeHost("192.168.1.10");
    self.role = Host::Role::thisMac;
    self.hostname = "workstation";
    self.model = "Standard PC (Q35 + ICH9, 2009)";
    cases.push_back({"this computer",
                     self,
                     DeviceType::linux,
                     Confidence::strong,
                     {"This is this computer"},
                     "terminal"});

    cases.push_back({"unknown",
                     makeHost("192.168.1.99"),
                     DeviceType::unknown,
                     Confidence::probable,
                     {"Not enough clues to estimate the device type."},
                     "questionmark.circle"});

    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = DeviceClassifier::assessment(c.host);
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(result.confidence, c.confidence);
        EXPECT_EQ(result.reasons, c.reasons);
        EXPECT_EQ(result.symbol, c.symbol);
        EXPECT_EQ(DeviceClassifier::classify(c.host), c.type);
    }
}

// --- Single clue families and their quirks ---------------------------------------------------

struct ClueCase {
    const char* what;
    Host host;
    DeviceType type;
    Reasons reasons;
};

void expectAssessments(const std::vector<ClueCase>& cases) {
    for (const ClueCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = DeviceClassifier::assessment(c.host);
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(result.reasons, c.reasons);
    }
}

TEST_F(DeviceClassifierTest, CluesFireAsTheirRulesSay) {
    std::vector<ClueCase> cases;
    Host h;

    h = makeHost("10.0.0.1");
    h.hostname = "freebox-server.lan";
    cases.push_back({"router and server names conflict",
                     h,
                     DeviceType::unknown,
                     {"Conflicting clues (Router / gateway / Server); type left unknown."}});

    h = makeHost("10.0.0.2");
    h.hostname = "";
    h.netbiosName = "DESKTOP-XYZ";
    cases.push_back({"an empty host name hides the NetBIOS name",
                     h,
                     DeviceType::unknown,
                     {"Not enough clues to estimate the device type."}});

    h = makeHost("10.0.0.3");
    h.hostname = "..nas.lan";
    cases.push_back(
        {"leading dots are dropped", h, DeviceType::nas, {"Name \u201Cnas\u201D indicates a NAS"}});

    h = makeHost("10.0.0.4");
    h.model = "AudioAccessory5,1";
    cases.push_back(
        {"only the first model row fires", h, DeviceType::speaker, {"Model AudioAccessory5,1"}});

    h = makeHost("10.0.0.5");
    h.model = "SMART-TV 2021";
    h.ttl = 255; // networkGear 1 and router 1 stay below the model's 2
    cases.push_back({"a model holding tv weighs 2", h, DeviceType::tv, {"Model SMART-TV 2021"}});

    h = makeHost("10.0.0.6");
    h.serviceTitle = "HP LaserJet Pro M404";
    cases.push_back({"title tests need a name",
                     h,
                     DeviceType::unknown,
                     {"Not enough clues to estimate the device type."}});

    h = makeHost("10.0.0.7");
    h.bonjourName = "Nintendo Switch";
    cases.push_back({"a Nintendo Switch scores console twice",
                     h,
                     DeviceType::console,
                     {"Name \u201Cnintendo switch\u201D indicates a switch or access point",
                      "Name \u201Cnintendo switch\u201D indicates a game console"}});

    h = makeHost("10.0.0.8");
    h.vendor = "Raspberry Pi Trading Ltd";
    h.bonjourName = "kitchen";
    h.services = {"SSH", "OSC"};
    h.openPorts = {22};
    cases.push_back({"family merge puts computer reasons first",
                     h,
                     DeviceType::linux,
                     {"Live show software (NDI / OSC)", "SSH service advertised", "Open SSH",
                      "Vendor Raspberry Pi Trading Ltd, Linux board"}});

    h = makeHost("10.0.0.9");
    h.vendor = "Samsung Electronics Co.,Ltd";
    cases.push_back({"samsung ties phone and tv",
                     h,
                     DeviceType::unknown,
                     {"Conflicting clues (Phone / tablet / TV / media box); type left unknown."}});

    h = makeHost("10.0.0.10");
    h.vendor = "QNAP Systems, Inc.";
    cases.push_back({"a NAS vendor without storage ports weighs 1",
                     h,
                     DeviceType::nas,
                     {"Vendor QNAP Systems, Inc., NAS vendor"}});

    h = makeHost("10.0.0.11");
    h.hostname = "synology-ds920";
    h.netbiosName = "DS920";
    h.workgroup = "";
    cases.push_back({"NetBIOS weighs 1 once nas scores",
                     h,
                     DeviceType::nas,
                     {"Name \u201Csynology-ds920\u201D indicates a NAS"}});

    h = makeHost("10.0.0.12");
    h.openPorts = {445};
    h.ttl = 129;
    cases.push_back({"445 alone and TTL 129 say nothing",
                     h,
                     DeviceType::unknown,
                     {"Not enough clues to estimate the device type."}});

    h = makeHost("10.0.0.13");
    h.openPorts = {32400, 3306};
    cases.push_back({"server ports are listed ascending with names",
                     h,
                     DeviceType::server,
                     {"Open server service (3306 (mysql), 32400 (plex))"}});

    h = makeHost("10.0.0.14");
    h.openPorts = {7000};
    h.services = {"AirPlay"};
    cases.push_back(
        {"port 7000 is skipped when AirPlay is announced", h, DeviceType::tv, {"AirPlay service"}});

    h = makeHost("10.0.0.15");
    h.services = {"AirPlay audio", "airplay"};
    cases.push_back(
        {"services match exactly", h, DeviceType::speaker, {"Audio-only AirPlay receiver"}});

    h = makeHost("10.0.0.16");
    h.ttl = 255;
    cases.push_back({"TTL 255 ties network gear and router",
                     h,
                     DeviceType::unknown,
                     {"Conflicting clues (Switch / access point / Router / gateway); type left "
                      "unknown."}});

    h = makeHost("10.0.0.17");
    h.hostname = "MACMINI-Office";
    cases.push_back({"the quoted name is the lower-cased label",
                     h,
                     DeviceType::mac,
                     {"Name \u201Cmacmini-office\u201D indicates a Mac"}});

    h = makeHost("10.0.0.18");
    h.hostname = "TÉLÉ-SALON-TV";
    cases.push_back({"non-ASCII names are lower-cased whole",
                     h,
                     DeviceType::tv,
                     {"Name \u201Ctélé-salon-tv\u201D indicates a TV or media box"}});

    h = makeHost("10.0.0.19");
    h.hostname = "macbeth";
    cases.push_back({"a name starting with mac needs a listed form",
                     h,
                     DeviceType::unknown,
                     {"Not enough clues to estimate the device type."}});

    expectAssessments(cases);
}

// --- Outside text of any length -------------------------------------------------------------

TEST_F(DeviceClassifierTest, CluesReadAndQuoteOnlyTheStartOfLongTexts) {
    constexpr std::size_t cap = DeviceClassifier::kReadBytes;
    const std::string tail(4 * cap, 'x');
    const auto name = [](const std::string& text) { return "Name \u201C" + text + "\u201D"; };
    std::vector<ClueCase> cases;
    Host h;

    h = makeHost("10.0.0.1");
    h.hostname = std::string(cap - 3, 'x') + "-pc";
    cases.push_back(
        {"a name as long as the cap is read whole",
         h,
         DeviceType::windows,
         {name(std::string(cap - 3, 'x') + "-pc") + " follows the Windows naming convention"}});

    h = makeHost("10.0.0.2");
    h.hostname = std::string(cap, 'x') + "-printer";
    cases.push_back({"a keyword past the cap is not seen",
                     h,
                     DeviceType::unknown,
                     {"Not enough clues to estimate the device type."}});

    h = makeHost("10.0.0.3");
    h.hostname = "nas-" + std::string(cap - 5, 'x') + "\u00E9" + tail;
    cases.push_back({"a cut name is quoted up to the character the cap splits",
                     h,
                     DeviceType::nas,
                     {name("nas-" + std::string(cap - 5, 'x') + "\u2026") + " indicates a NAS"}});

    h = makeHost("10.0.0.4");
    h.hostname = "srv." + tail;
    cases.push_back({"a short label of a long name is whole",
                     h,
                     DeviceType::server,
                     {name("srv") + " indicates a server"}});

    h = makeHost("10.0.0.5");
    h.model = "iPhone" + tail;
    cases.push_back({"a long model",
                     h,
                     DeviceType::phone,
                     {"Model iPhone" + std::string(cap - 6, 'x') + "\u2026"}});

    h = makeHost("10.0.0.6");
    h.vendor = "Sonos " + tail;
    cases.push_back({"a long vendor",
                     h,
                     DeviceType::speaker,
                     {"Vendor Sonos " + std::string(cap - 6, 'x') + "\u2026, speaker vendor"}});

    h = makeHost("10.0.0.7");
    h.serviceTitle = tail + "LaserJet";
    h.hostname = "office";
    cases.push_back({"a keyword past the cap of a title is not seen",
                     h,
                     DeviceType::unknown,
                     {"Not enough clues to estimate the device type."}});

    expectAssessments(cases);
}

TEST_F(DeviceClassifierTest, ReasonsFollowTheCurrentLanguage) {
    Host h = makeHost("10.0.0.1");
    h.hostname = "salon-tv";
    h.vendor = "NETGEAR";
    LanguageGuard french(AppLanguage::fr);
    auto result = DeviceClassifier::assessment(h);
    EXPECT_EQ(result.type, DeviceType::unknown);
    EXPECT_EQ(result.reasons,
              Reasons{"Indices contradictoires (Switch / point d'accès / TV / boîtier vidéo) ; "
                      "type laissé inconnu."});

    Host self = makeHost("10.0.0.2");
    self.role = Host::Role::thisMac;
    EXPECT_EQ(DeviceClassifier::assessment(self).reasons, Reasons{"C'est cet ordinateur"});
    Host named = makeHost("10.0.0.3");
    named.hostname = "salon-tv";
    EXPECT_EQ(
        DeviceClassifier::assessment(named).evidence(),
        "Le nom «\u00A0salon-tv\u00A0» désigne un téléviseur ou un boîtier vidéo. Estimation à "
        "confirmer.");
}

} // namespace
} // namespace quarry
