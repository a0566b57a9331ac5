#include "app/model/list/host_filter.h"

#include <gtest/gtest.h>

#include "app/model/host_fixtures.h"
#include "app/model/labels/label_index.h"
#include "support/language_guard.h"

namespace {

using namespace quarry;
using test::hostAt;
using test::ipsOf;
using Ips = std::vector<std::string>;

// Eight hosts in list order (not address order), each with the one trait a filter or a
// search field looks at.
std::vector<Host> fixtureHosts() {
    std::vector<Host> hosts;

    Host router = hostAt("10.0.0.1");
    router.hostname = "router.lan";
    router.mac = "aa:bb:cc:00:00:01";
    router.vendor = "Netgear";
    router.openPorts = {80, 443};
    router.role = Host::Role::gateway;
    hosts.push_back(router);

    Host printer = hostAt("10.0.0.2");
    printer.mac = "aa:bb:cc:00:00:02";
    printer.vendor = "";
    printer.services = {"Imprimante"};
    hosts.push_back(printer);

    Host ghost = hostAt("10.0.0.3", Host::Status::dead);
    ghost.hostname = "ghost.lan";
    hosts.push_back(ghost);

    Host desktop = hostAt("10.0.0.4");
    desktop.netbiosName = "DESKTOP-7";
    hosts.push_back(desktop);

    Host tv = hostAt("10.0.0.5", Host::Status::scanning);
    tv.bonjourName = "Salon TV";
    tv.model = "Chromecast";
    tv.services = {"Printer"};
    hosts.push_back(tv);

    Host pi = hostAt("10.0.0.12");
    pi.mac = "b8:27:eb:12:34:56";
    pi.vendor = "Raspberry Pi";
    pi.serviceTitle = "SSH-2.0-OpenSSH_9.2";
    hosts.push_back(pi);

    hosts.push_back(hostAt("10.0.0.13"));

    Host accented = hostAt("10.0.0.14");
    accented.hostname = "ÉCRAN-salle";
    hosts.push_back(accented);
    return hosts;
}

const LabelTable fixtureLabels{
    {"10.0.0.3", "Old box"},
    {"10.0.0.4", "Bureau"},
    {"B8-27-EB-12-34-56", "Kitchen Pi"},
};

struct FilterCase {
    const char* name;
    HostFilter filter;
    Ips expected;
};

HostFilter withSearch(std::string query, bool showDead = false) {
    HostFilter filter;
    filter.searchQuery = std::move(query);
    filter.showDeadHosts = showDead;
    return filter;
}

HostFilter withFlags(bool ports, bool label, bool vendor, bool showDead = false) {
    HostFilter filter;
    filter.hasOpenPorts = ports;
    filter.hasLabel = label;
    filter.hasVendor = vendor;
    filter.showDeadHosts = showDead;
    return filter;
}

HostFilter withService(std::string service, bool vendor = false) {
    HostFilter filter;
    filter.service = std::move(service);
    filter.hasVendor = vendor;
    return filter;
}

TEST(HostFilter, SelectsByDeadRuleScopeFiltersAndSearchInListOrder) {
    const auto hosts = fixtureHosts();
    const std::vector<FilterCase> cases = {
        {"defaults hide only dead hosts",
         {},
         {"10.0.0.1", "10.0.0.2", "10.0.0.4", "10.0.0.5", "10.0.0.12", "10.0.0.13", "10.0.0.14"}},
        {"dead match stays hidden", withSearch("ghost"), {}},
        {"dead match shown with dead hosts", withSearch("ghost", true), {"10.0.0.3"}},
        {"upper-case MAC query", withSearch("AA:BB:CC:00:00:02"), {"10.0.0.2"}},
        {"address fragment", withSearch(".12"), {"10.0.0.12"}},
        {"host name", withSearch("ROUTER"), {"10.0.0.1"}},
        {"NetBIOS name", withSearch("desktop"), {"10.0.0.4"}},
        {"Bonjour name", withSearch("salon"), {"10.0.0.5"}},
        {"vendor", withSearch("raspberry"), {"10.0.0.12"}},
        {"model", withSearch("chromecast"), {"10.0.0.5"}},
        {"service title", withSearch("openssh"), {"10.0.0.12"}},
        {"stored service", withSearch("imprim"), {"10.0.0.2"}},
        {"label under the address", withSearch("bureau"), {"10.0.0.4"}},
        {"label under another MAC form", withSearch("kitchen"), {"10.0.0.12"}},
        {"one space is a real query", withSearch(" "), {"10.0.0.5", "10.0.0.12"}},
        {"non-ASCII text lower-cased", withSearch("écran"), {"10.0.0.14"}},
        {"non-ASCII query upper-case", withSearch("ÉCRAN-S"), {"10.0.0.14"}},
        {"no match", withSearch("nothing-like-this"), {}},
        {"open ports", withFlags(true, false, false), {"10.0.0.1"}},
        {"labelled, dead hidden", withFlags(false, true, false), {"10.0.0.4", "10.0.0.12"}},
        {"labelled, dead shown",
         withFlags(false, true, false, true),
         {"10.0.0.3", "10.0.0.4", "10.0.0.12"}},
        {"empty vendor is not known", withFlags(false, false, true), {"10.0.0.1", "10.0.0.12"}},
        {"flags combine with AND", withFlags(true, false, true), {"10.0.0.1"}},
        {"label and vendor", withFlags(false, true, true), {"10.0.0.12"}},
        {"service by display form", withService("Printer"), {"10.0.0.2", "10.0.0.5"}},
        {"service in the other language", withService("Imprimante"), {"10.0.0.2", "10.0.0.5"}},
        {"unknown service", withService("SSH"), {}},
        {"service and vendor", withService("Printer", true), {}},
    };
    for (const AppLanguage language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        for (const auto& c : cases) {
            EXPECT_EQ(ipsOf(hosts, c.filter.select(hosts, fixtureLabels)), c.expected)
                << c.name << " (" << rawValue(language) << ")";
        }
    }
}

TEST(HostFilter, IdentifiedDeviceKeepsOnlyClassifiedHosts) {
    const auto hosts = fixtureHosts();
    HostFilter filter;
    filter.identifiedDevice = true;
    const Ips kept = ipsOf(hosts, filter.select(hosts, fixtureLabels));
    EXPECT_NE(std::find(kept.begin(), kept.end(), "10.0.0.1"), kept.end());  // the gateway
    EXPECT_EQ(std::find(kept.begin(), kept.end(), "10.0.0.13"), kept.end()); // no clue at all
}

TEST(HostFilter, NamesActiveScopeFiltersInTheCurrentLanguage) {
    HostFilter filter;
    EXPECT_FALSE(filter.hasActiveScopeFilters());
    filter.showDeadHosts = true;
    filter.searchQuery = "x";
    EXPECT_FALSE(filter.hasActiveScopeFilters()) << "neither is a scope filter";
    EXPECT_TRUE(filter.activeFilterNames().empty());

    filter.hasOpenPorts = filter.hasLabel = filter.hasVendor = filter.identifiedDevice = true;
    filter.service = "Imprimante";
    EXPECT_TRUE(filter.hasActiveScopeFilters());
    {
        LanguageGuard guard(AppLanguage::fr);
        EXPECT_EQ(filter.activeFilterNames(), Ips({"Ports ouverts", "Nommés", "Fabricant connu",
                                                   "Type identifié", "Imprimante"}));
    }
    {
        LanguageGuard guard(AppLanguage::en);
        EXPECT_EQ(filter.activeFilterNames(),
                  Ips({"Open ports", "Named", "Known vendor", "Identified type", "Printer"}));
    }
    HostFilter serviceOnly;
    serviceOnly.service = "SSH";
    EXPECT_TRUE(serviceOnly.hasActiveScopeFilters());
}

// The index is an optimisation of the engine's look-up: it must give the same answers.
TEST(LabelIndex, AnswersAsTheEngineLookUp) {
    const LabelTable table{
        {"10.0.0.9", "by address"},
        {"AA-BB-CC-DD-EE-01", "dashes"},
        {"aa:bb:cc:dd:ee:01", "canonical"},
        {"AABBCCDDEE02", "bare"},
        {"aa-bb-cc-dd-ee-02", "lower dashes"},
        {"not a mac", "junk key"},
    };
    struct Probe {
        std::optional<std::string> mac;
        std::string ip;
    };
    const std::vector<Probe> probes = {
        {"aa:bb:cc:dd:ee:01", "10.0.0.1"}, // canonical key beats other forms
        {"AA:BB:CC:DD:EE:02", "10.0.0.2"}, // smallest other written form
        {"aa:bb:cc:dd:ee:03", "10.0.0.9"}, // MAC unknown: the address
        {std::nullopt, "10.0.0.9"},        {"garbage", "10.0.0.9"},
        {"00:00:00:00:00:00", "10.0.0.8"}, // refused MAC, no address entry
        {std::nullopt, "not a mac"},
    };
    const LabelIndex index(table);
    for (const auto& probe : probes) {
        const auto expected = MACAddress::label(table, probe.mac, probe.ip);
        const auto found = index.find(probe.mac, probe.ip);
        EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, expected)
            << probe.mac.value_or("-") << " " << probe.ip;
    }
}

} // namespace
