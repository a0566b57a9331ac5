#include "core/report/snapshot_diff.h"

#include "core/model/localization.h"
#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quarry {
namespace {

using namespace std::chrono;
using Field = HostChange::ChangedField;
using Record = Host;

class SnapshotDiffTest : public ::testing::Test {
protected:
    LanguageGuard english{AppLanguage::en};
};

Host device(std::string ip, std::optional<std::string> mac = std::nullopt) {
    Host h;
    h.ip = std::move(ip);
    h.mac = std::move(mac);
    h.hostname = "printer.lan";
    h.vendor = "Acme";
    h.openPorts = {22, 443};
    h.serviceTitle = "Login";
    return h;
}

ScanSnapshot baselineOf(const std::vector<Host>& hosts) {
    ScanSnapshot s;
    s.createdAt = sys_days{2026y / 10 / 14};
    for (const Host& h : hosts)
        s.hosts.emplace_back(h);
    return s;
}

struct DiffCase {
    const char* what;
    std::vector<Host> current;
    std::vector<Host> baseline;
    // anchor -> expected change
    std::vector<std::pair<std::string, HostChange>> changes;
};

TEST_F(SnapshotDiffTest, ComparesAnsweringDevicesByAnchor) {
    std::vector<DiffCase> cases;
    Host a = device("10.0.0.1", "aa:bb:cc:dd:ee:ff");

    cases.push_back({"empty baseline",
                     {device("10.0.0.1"), device("10.0.0.2"), device("10.0.0.3")},
                     {},
                     {{"10.0.0.1", HostChange::newHost()},
                      {"10.0.0.2", HostChange::newHost()},
                      {"10.0.0.3", HostChange::newHost()}}});

    Host upper = a;
    upper.mac = "AA-BB-CC-DD-EE-FF";
    upper.ip = "10.0.0.50"; // the address moved; the MAC anchors the device
    upper.openPorts = {443, 22};
    cases.push_back({"same device, other MAC form and port order", {a}, {upper}, {}});

    Host ports = a;
    ports.openPorts = {22, 80};
    cases.push_back({"ports differ",
                     {ports},
                     {a},
                     {{"aa:bb:cc:dd:ee:ff", HostChange::modified({Field::openPorts})}}});

    Host everything = a;
    everything.serviceTitle = "Other";
    everything.openPorts = {22};
    everything.hostname = "renamed";
    everything.vendor = std::string("Acme");
    cases.push_back({"fields come in their fixed order",
                     {everything},
                     {a},
                     {{"aa:bb:cc:dd:ee:ff", HostChange::modified({Field::hostname, Field::openPorts,
                                                                  Field::serviceTitle})}}});

    Host noMacBefore = device("10.0.0.1");
    cases.push_back({"a MAC learnt since is a new anchor",
                     {a},
                     {noMacBefore},
                     {{"10.0.0.1", HostChange::missing(Record(noMacBefore))},
                      {"aa:bb:cc:dd:ee:ff", HostChange::newHost()}}});

    Host junkMac = device("10.0.0.1", "junk");
    cases.push_back({"an unparsable MAC equals no MAC", {junkMac}, {device("10.0.0.1")}, {}});

    Host dead = a;
    dead.status = Host::Status::dead;
    cases.push_back({"dead now is missing",
                     {dead},
                     {a},
                     {{"aa:bb:cc:dd:ee:ff", HostChange::missing(Record(a))}}});

    Host deadBefore = a;
    deadBefore.status = Host::Status::dead;
    Host scanning = device("10.0.0.9");
    scanning.status = Host::Status::scanning;
    cases.push_back({"dead in the baseline is new now; scanning takes no part",
                     {a, scanning},
                     {deadBefore},
                     {{"aa:bb:cc:dd:ee:ff", HostChange::newHost()}}});

    Host earlier = a;
    earlier.ip = "10.0.0.7";
    earlier.hostname = "different";
    cases.push_back({"the later of two hosts with one MAC is compared", {earlier, a}, {a}, {}});

    Host noise = a;
    noise.rttMs = 99;
    noise.ttl = 1;
    noise.services = {"SSH"};
    noise.vendorStatus = VendorStatus::historical;
    noise.netbiosName = "X";
    noise.model = "Y";
    noise.role = Host::Role::gateway;
    cases.push_back({"fields outside the comparison", {noise}, {a}, {}});

    Host composed = device("10.0.0.1");
    composed.hostname = "caf\u00E9";
    Host decomposed = device("10.0.0.1");
    decomposed.hostname = "cafe\u0301";
    Host upperCase = device("10.0.0.1");
    upperCase.hostname = "CAF\u00C9";
    cases.push_back({"canonically equal names are equal", {composed}, {decomposed}, {}});
    cases.push_back({"case counts",
                     {composed},
                     {upperCase},
                     {{"10.0.0.1", HostChange::modified({Field::hostname})}}});

    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto diff = SnapshotDiff::compute(c.current, baselineOf(c.baseline));
        EXPECT_EQ(diff.changesByAnchor().size(), c.changes.size());
        for (const auto& [anchor, change] : c.changes) {
            auto it = diff.changesByAnchor().find(anchor);
            ASSERT_NE(it, diff.changesByAnchor().end()) << anchor;
            EXPECT_EQ(it->second, change) << anchor;
        }
    }
}

TEST_F(SnapshotDiffTest, CountsAndMissingRecordsMatchTheDemonstration) {
    Host kept = device("192.168.1.10", "f0:18:98:00:00:01");
    Host changed = kept;
    changed.serviceTitle = "Dashboard";
    Host added = device("192.168.1.20");
    Host gone = device("192.168.1.30", "f0:18:98:00:00:03");

    auto diff = SnapshotDiff::compute({changed, added}, baselineOf({kept, gone}));
    EXPECT_EQ(diff.newCount(), 1);
    EXPECT_EQ(diff.modifiedCount(), 1);
    EXPECT_EQ(diff.missingCount(), 1);
    EXPECT_EQ(diff.missingRecords(), std::vector<Record>{Record(gone)});
    EXPECT_EQ(diff.baselineCreatedAt(), system_clock::time_point(sys_days{2026y / 10 / 14}));
    EXPECT_EQ(diff.changesByAnchor().at(MACAddress::anchor(changed.mac, changed.ip)),
              HostChange::modified({Field::serviceTitle}));
}

TEST_F(SnapshotDiffTest, ChangesSpeakBothLanguages) {
    auto some = HostChange::modified({Field::hostname, Field::openPorts, Field::serviceTitle});
    auto withMac = HostChange::modified({Field::hostname, Field::mac, Field::vendor});
    EXPECT_EQ(some.label(), "Modified: name, ports, service");
    EXPECT_EQ(withMac.label(), "Modified: name, MAC, vendor");
    EXPECT_EQ(HostChange::missing(Record()).label(), "Missing");
    EXPECT_EQ(HostChange::newHost().label(), "New");
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(some.label(), "Modifié : nom, ports, service");
    EXPECT_EQ(withMac.label(), "Modifié : nom, MAC, fabricant");
    EXPECT_EQ(HostChange::missing(Record()).label(), "Disparu");
    EXPECT_EQ(HostChange::newHost().label(), "Nouveau");

    EXPECT_EQ(some.sfSymbol(), "circle.lefthalf.filled");
    EXPECT_EQ(HostChange::missing(Record()).sfSymbol(), "minus.circle.fill");
    EXPECT_EQ(HostChange::newHost().sfSymbol(), "plus.circle.fill");
    EXPECT_EQ(fromRawValue<Field>("openPorts"), Field::openPorts);
    EXPECT_EQ(fromRawValue<Field>("OpenPorts"), std::nullopt);
}

} // namespace
} // namespace quarry
