#include "app/model/list/host_sort_order.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "app/model/host_fixtures.h"
#include "app/model/list/sort_choice.h"
#include "support/language_guard.h"

namespace {

using namespace quarry;
using test::hostAt;
using test::ipsOf;
using Ips = std::vector<std::string>;

Host named(std::string ip, std::optional<std::string> name, std::optional<std::string> vendor,
           std::optional<std::string> mac, int ports, std::optional<double> rtt) {
    Host host = hostAt(std::move(ip));
    host.hostname = std::move(name);
    host.vendor = std::move(vendor);
    host.mac = std::move(mac);
    for (int port = 1; port <= ports; ++port) {
        host.openPorts.push_back(port);
    }
    host.rttMs = rtt;
    return host;
}

// Equal names that differ in case, numbers inside names, a MAC stored in upper case, ties on
// every key, and two hosts that lack every optional value.
std::vector<Host> fixtureHosts() {
    return {
        named("10.0.0.10", "host10.lan", "apple", "AA:00:00:00:00:02", 2, 5.0),
        named("10.0.0.2", "Host2", "Zyxel", "aa:00:00:00:00:01", 0, std::nullopt),
        named("10.0.0.3", std::nullopt, std::nullopt, std::nullopt, 3, 1.5),
        named("10.0.0.1", "host2", "Apple", "aa:00:00:00:00:03", 2, 5.0),
        named("10.0.0.20", std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt),
    };
}

Ips sortedIps(const std::vector<Host>& hosts, const SortOrder& order) {
    std::vector<std::size_t> positions(hosts.size());
    std::iota(positions.begin(), positions.end(), 0);
    HostSorter().sort(hosts, positions, order);
    return ipsOf(hosts, positions);
}

struct SortCase {
    SortKey key;
    bool ascending;
    Ips expected;
};

TEST(HostSortOrder, EveryKeyInBothDirectionsWithTiesAndMissingValues) {
    const std::vector<SortCase> cases = {
        {SortKey::ip, true, {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.10", "10.0.0.20"}},
        {SortKey::ip, false, {"10.0.0.20", "10.0.0.10", "10.0.0.3", "10.0.0.2", "10.0.0.1"}},
        // host2 = Host2 (case ignored) before host10 (numbers by value); nameless last.
        {SortKey::name, true, {"10.0.0.1", "10.0.0.2", "10.0.0.10", "10.0.0.3", "10.0.0.20"}},
        // Reversed, except that equal names stay in address order.
        {SortKey::name, false, {"10.0.0.3", "10.0.0.20", "10.0.0.10", "10.0.0.1", "10.0.0.2"}},
        {SortKey::vendor, true, {"10.0.0.1", "10.0.0.10", "10.0.0.2", "10.0.0.3", "10.0.0.20"}},
        {SortKey::vendor, false, {"10.0.0.3", "10.0.0.20", "10.0.0.2", "10.0.0.1", "10.0.0.10"}},
        // Case ignored: byte order would put the upper-case MAC first.
        {SortKey::mac, true, {"10.0.0.2", "10.0.0.10", "10.0.0.1", "10.0.0.3", "10.0.0.20"}},
        {SortKey::mac, false, {"10.0.0.3", "10.0.0.20", "10.0.0.1", "10.0.0.10", "10.0.0.2"}},
        // Ascending lists the most open ports first.
        {SortKey::ports, true, {"10.0.0.3", "10.0.0.1", "10.0.0.10", "10.0.0.2", "10.0.0.20"}},
        {SortKey::ports, false, {"10.0.0.2", "10.0.0.20", "10.0.0.1", "10.0.0.10", "10.0.0.3"}},
        {SortKey::latency, true, {"10.0.0.3", "10.0.0.1", "10.0.0.10", "10.0.0.2", "10.0.0.20"}},
        {SortKey::latency, false, {"10.0.0.2", "10.0.0.20", "10.0.0.1", "10.0.0.10", "10.0.0.3"}},
    };
    const auto hosts = fixtureHosts();
    for (const AppLanguage language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        for (const auto& c : cases) {
            EXPECT_EQ(sortedIps(hosts, SortChoice{c.key, c.ascending}.order()), c.expected)
                << "sort key " << static_cast<int>(c.key)
                << (c.ascending ? " ascending" : " descending") << " in " << rawValue(language);
        }
    }
}

TEST(HostSortOrder, NaturalOrderOfNamesInBothLanguages) {
    std::vector<Host> hosts;
    const Ips names = {"zoé", "Émile", "emma", "nas-12", "NAS-3", "eve"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        hosts.push_back(named("10.0.1." + std::to_string(i + 1), names[i], std::nullopt,
                              std::nullopt, 0, std::nullopt));
    }
    HostSorter sorter; // one sorter across languages, as the list keeps it
    for (const AppLanguage language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        Ips order;
        std::vector<std::size_t> positions(hosts.size());
        std::iota(positions.begin(), positions.end(), 0);
        sorter.sort(hosts, positions, SortChoice{SortKey::name, true}.order());
        for (const auto position : positions) {
            order.push_back(*hosts[position].hostname);
        }
        EXPECT_EQ(order, Ips({"Émile", "emma", "eve", "NAS-3", "nas-12", "zoé"}))
            << rawValue(language);
    }
}

TEST(HostSortOrder, HostsEqualUnderEveryComparatorKeepListOrder) {
    // Texts that are not addresses all read as 0.
    const std::vector<Host> hosts = {hostAt("b"), hostAt("10.0.0.1"), hostAt("a"), hostAt("c")};
    EXPECT_EQ(sortedIps(hosts, defaultSortOrder()), Ips({"b", "a", "c", "10.0.0.1"}));
    EXPECT_EQ(sortedIps(hosts, {}), Ips({"b", "10.0.0.1", "a", "c"}));
}

// The sorter keeps each text's rank between sorts: a text that arrives later must still land
// in its place, and one MAC in another written form must not split the order in two.
TEST(HostSortOrder, ASorterKeptAcrossChangingListsStaysInOrder) {
    HostSorter sorter;
    const auto sorted = [&sorter](const std::vector<Host>& hosts, SortKey key) {
        std::vector<std::size_t> positions(hosts.size());
        std::iota(positions.begin(), positions.end(), 0);
        sorter.sort(hosts, positions, SortChoice{key, true}.order());
        return ipsOf(hosts, positions);
    };
    std::vector<Host> hosts = {
        named("10.0.0.1", "delta", std::nullopt, "aa:00:00:00:00:30", 0, std::nullopt),
        named("10.0.0.2", "alpha", std::nullopt, "aa:00:00:00:00:10", 0, std::nullopt)};
    EXPECT_EQ(sorted(hosts, SortKey::name), Ips({"10.0.0.2", "10.0.0.1"}));
    EXPECT_EQ(sorted(hosts, SortKey::mac), Ips({"10.0.0.2", "10.0.0.1"}));

    hosts.push_back(named("10.0.0.3", "Charlie", std::nullopt, "AA-00-00-00-00-20", 0, 1.0));
    hosts.push_back(named("10.0.0.4", "bravo", std::nullopt, "aa:00:00:00:00:05", 0, 1.0));
    EXPECT_EQ(sorted(hosts, SortKey::name), Ips({"10.0.0.2", "10.0.0.4", "10.0.0.3", "10.0.0.1"}));
    // The collation puts "-" before ":", so the dashed form comes first.
    EXPECT_EQ(sorted(hosts, SortKey::mac), Ips({"10.0.0.3", "10.0.0.4", "10.0.0.2", "10.0.0.1"}));
    hosts.erase(hosts.begin() + 2);
    EXPECT_EQ(sorted(hosts, SortKey::mac), Ips({"10.0.0.4", "10.0.0.2", "10.0.0.1"}));
}

// Keys are made as hosts arrive, and hosts are put into an already sorted list: the result
// must be what one sort of the whole list gives, also when the language changes in between.
TEST(HostSortOrder, HostsInsertedAsTheyArriveLandWhereAFullSortPutsThem) {
    const std::vector<Host> all = fixtureHosts();
    for (const auto key : CaseList<SortKey>::values) {
        for (const bool ascending : {true, false}) {
            const SortOrder order = SortChoice{key, ascending}.order();
            LanguageGuard french(AppLanguage::fr);
            HostSorter sorter;
            std::vector<Host> hosts;
            std::vector<std::size_t> sorted;
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (i == 3) {
                    // The keys so far were made in French; the rest arrive in English. The
                    // guard above puts the process's language back.
                    Localization::set(AppLanguage::en);
                }
                hosts.push_back(all[i]);
                sorter.assign(i, hosts.back());
                sorter.insert(hosts, sorted, {i}, order);
            }
            EXPECT_EQ(ipsOf(hosts, sorted), sortedIps(all, order))
                << static_cast<int>(key) << (ascending ? " ascending" : " descending");
        }
    }
}

TEST(SortChoice, HeaderClicksFlipTheActiveColumnAndStartOthersAscending) {
    SortChoice choice;
    EXPECT_EQ(choice.order(), defaultSortOrder()) << "the list starts in address order";

    choice = choice.toggled(SortKey::ip);
    EXPECT_EQ(choice, (SortChoice{SortKey::ip, false}));
    choice = choice.toggled(SortKey::name);
    EXPECT_EQ(choice, (SortChoice{SortKey::name, true})) << "another column starts ascending";
    choice = choice.toggled(SortKey::name);
    EXPECT_EQ(choice, (SortChoice{SortKey::name, false}));
    EXPECT_EQ(choice.order(), (SortOrder{{SortKey::name, false}, {SortKey::ip, true}}));
    EXPECT_EQ((SortChoice{SortKey::ports, true}.order()),
              (SortOrder{{SortKey::ports, false}, {SortKey::ip, true}}));
}

} // namespace
