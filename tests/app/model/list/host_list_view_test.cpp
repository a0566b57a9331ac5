#include "app/model/list/host_list_view.h"

#include "app/model/controller_fixture.h"
#include "app/model/host_fixtures.h"
#include "app/model/list/host_filter.h"
#include "app/model/list/sort_choice.h"
#include "app/model/run/scan_controller.h"
#include "app/model/stored/device_labels.h"
#include "core/model/memory_preferences_store.h"
#include "fake_timers.h"
#include "scripted_scan.h"
#include "support/language_guard.h"
#include "support/posted_events.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace quarry {
namespace {

using test::documentOf;
using test::hostAt;
using test::ipsOf;
using test::listFixture;
using Ips = std::vector<std::string>;

using quarry::testing::settle;

// The list follows the hosts of a controller, fed by a scripted run or a reopened scan.
using HostListViewTest = test::ControllerFixture;

// --- Filters, search and order -------------------------------------------------------------

TEST_F(HostListViewTest, TheListFollowsFiltersSearchOrderAndLabels) {
    auto& c = showing(listFixture());
    QSignalSpy changed(&c.list(), &HostListView::filteredHostsChanged);
    EXPECT_EQ(ipsOf(c.list().filteredHosts()), Ips({"10.0.0.1", "10.0.0.2", "10.0.0.10"}));

    c.list().setSearchQuery("ALPHA");
    EXPECT_EQ(ipsOf(c.list().filteredHosts()), Ips({"10.0.0.2"}));
    c.list().setShowDeadHosts(true);
    EXPECT_EQ(ipsOf(c.list().filteredHosts()), Ips({"10.0.0.2", "10.0.0.3"}));
    c.list().setSearchQuery("");
    c.list().setSortChoice(SortChoice{SortKey::name, true});
    EXPECT_EQ(ipsOf(c.list().filteredHosts()),
              Ips({"10.0.0.2", "10.0.0.3", "10.0.0.10", "10.0.0.1"}));
    EXPECT_EQ(ipsOf(c.hosts().all(), c.list().filteredPositions()),
              ipsOf(c.list().filteredHosts()));

    c.list().setFilterHasLabel(true);
    EXPECT_TRUE(c.list().filteredHosts().empty());
    c.labels().set("Kitchen", c.hosts().all()[0]); // beta, under its MAC
    EXPECT_EQ(ipsOf(c.list().filteredHosts()), Ips({"10.0.0.10"}));
    EXPECT_GE(changed.count(), 6) << "every change that moves the list is signalled";

    c.list().setSearchQuery("kit");
    c.list().clearScopeFilters();
    EXPECT_FALSE(c.list().hasActiveScopeFilters());
    EXPECT_EQ(c.list().searchQuery(), "kit") << "clearing the scope filters keeps the search";
    EXPECT_TRUE(c.list().showDeadHosts());
}

TEST_F(HostListViewTest, TheWelcomeViewShowsOnlyWhenNothingIsFoundAndNothingNarrowsTheList) {
    auto& c = controller();
    EXPECT_TRUE(c.list().showsDiscoveryEmptyState());
    showing({hostAt("10.0.0.3", Host::Status::dead)});
    EXPECT_TRUE(c.list().showsDiscoveryEmptyState()) << "a silent host is not shown";
    c.list().setSearchQuery("x");
    EXPECT_FALSE(c.list().showsDiscoveryEmptyState()) << "a search explains the empty list";
    c.list().setSearchQuery("");
    c.list().setFilterService("SSH");
    EXPECT_FALSE(c.list().showsDiscoveryEmptyState());
    c.list().clearScopeFilters();
    c.list().setShowDeadHosts(true);
    EXPECT_FALSE(c.list().showsDiscoveryEmptyState()) << "the silent host is listed";
}

// --- The kept list against a fresh computation ----------------------------------------------

// What filteredPositions() must always equal: every host filtered and sorted afresh.
std::vector<std::size_t> freshList(const ScanController& c) {
    auto positions = c.list().filter().select(c.hosts().all(), c.labels().table());
    HostSorter().sort(c.hosts().all(), positions, c.list().sortOrder());
    return positions;
}

// One host's label edited follows in place (its index of the labels and only the hosts it
// concerns), which must give what a list built from scratch over the same labels gives.
TEST(HostListViewLabels, AnEditedLabelShowsAsInAListBuiltAfresh) {
    std::vector<Host> hosts;
    const auto add = [&hosts](std::string ip, std::optional<std::string> mac) {
        Host host = hostAt(std::move(ip));
        host.mac = std::move(mac);
        host.hostname = "host-" + host.ip;
        hosts.push_back(std::move(host));
    };
    add("10.0.0.1", "aa:00:00:00:00:01");
    add("10.0.0.2", "AA-00-00-00-00-01"); // the same device, another written form
    add("10.0.0.3", "aa:00:00:00:00:03");
    add("10.0.0.4", std::nullopt);        // labelled under its address
    add("10.0.0.4", "aa:00:00:00:00:04"); // the same address with a MAC: an address label
    add("10.0.0.5", "not a mac");
    add("10.0.0.6", "aa:00:00:00:00:06");

    struct Edit {
        const char* what;
        std::size_t host;
        std::optional<std::string> text;
    };
    const std::vector<Edit> edits = {
        {"added under a MAC", 0, "Kitchen"},
        {"renamed through another written form", 1, "Cellar"},
        {"removed", 0, std::nullopt},
        {"added under an address", 3, "Printer"},
        {"the address label moved to a MAC", 4, "Attic"},
        {"a host whose MAC does not parse", 5, "Odd kitchen"},
        {"renamed to a blank", 6, "  "},
        {"a MAC labelled in another form", 2, "Garage kit"},
    };
    const std::vector<std::string> queries = {"", "kit", "cellar", "printer"};
    for (const bool hasLabel : {false, true}) {
        for (const auto& query : queries) {
            SCOPED_TRACE(query + (hasLabel ? ", named only" : ""));
            DeviceLabels labels; // no store: edited in place, as when a worker writes them
            labels.set("Old label", hosts[6]);
            // Written by another program: a MAC in another form, an address.
            labels.mergeMissing(
                {{"AA-00-00-00-00-03", "Kit written oddly"}, {"10.0.0.4", "Printer by address"}});
            const auto listOf = [&](HostListView& list) {
                list.setFilterHasLabel(hasLabel);
                list.setSearchQuery(query);
                list.setSortChoice(SortChoice{SortKey::name, false});
                return list.filteredPositions();
            };
            HostListView kept(hosts, labels, [] {});
            listOf(kept); // read once, so that what follows is followed in place
            for (const Edit& edit : edits) {
                SCOPED_TRACE(edit.what);
                labels.set(edit.text, hosts[edit.host]);
                HostListView afresh(hosts, labels, [] {});
                ASSERT_EQ(kept.filteredPositions(), listOf(afresh));
            }
        }
    }
}

// A run's events in batches: new addresses, and addresses reported again with another name,
// vendor, MAC, status or latency, so hosts move within the list and in and out of it.
std::vector<ScanEvent> batchOfEvents(int round) {
    static const std::vector<std::optional<std::string>> names = {
        std::nullopt, "alpha", "Alpha", "bravo-10", "bravo-9", "Émile", "zulu", "alpha"};
    static const std::vector<std::optional<std::string>> macs = {
        std::nullopt, "aa:00:00:00:00:10", "AA-00-00-00-00-05", "aa:00:00:00:00:10",
        "02:00:00:00:00:ff"};
    std::vector<ScanEvent> events;
    for (int k = 0; k < 7; ++k) {
        const int n = round * 7 + k;
        const int address = 1 + (n * 37) % 60; // new ones at first, then repeats
        Host host = hostAt("10.0.0." + std::to_string(address),
                           n % 5 == 3 ? Host::Status::dead : Host::Status::alive);
        host.hostname = names[std::size_t(n * 3) % names.size()];
        host.mac = macs[std::size_t(n) % macs.size()];
        if (n % 4 != 1) {
            host.vendor = n % 3 == 0 ? "Acme" : "acme";
        }
        if (n % 6 != 2) {
            host.rttMs = double(n % 9) * 0.5;
        }
        if (n % 4 == 0) {
            host.openPorts = std::vector<int>(std::size_t(n % 3), 80);
        }
        events.emplace_back(HostEvent{std::move(host)});
    }
    return events;
}

TEST_F(HostListViewTest, TheKeptListIsAlwaysWhatAFreshFilterAndSortGive) {
    auto& c = controller();
    c.settings().setRangeInput("10.0.0.0/24");
    c.start();
    settle();
    std::vector<SortChoice> choices;
    for (const auto key : CaseList<SortKey>::values) {
        choices.push_back({key, true});
        choices.push_back({key, false});
    }
    for (int round = 0; round < 36; ++round) {
        SCOPED_TRACE(round);
        // A new order, read once, then hosts arriving and changing under it.
        c.list().setSortChoice(choices[std::size_t(round) % choices.size()]);
        ASSERT_EQ(c.list().filteredPositions(), freshList(c));
        scan.push(batchOfEvents(round));
        settle();
        ASSERT_EQ(c.list().filteredPositions(), freshList(c)) << "after a batch of hosts";
        if (round % 5 == 4) {
            c.list().setShowDeadHosts(!c.list().showDeadHosts());
        }
        if (round % 7 == 6) {
            c.list().setSearchQuery(c.list().searchQuery().empty() ? "a" : "");
        }
        if (round % 11 == 10) {
            c.list().setFilterHasVendor(!c.list().filter().hasVendor);
        }
        // Changes both of the order and of the hosts before the next read.
        c.list().setSortChoice(choices[std::size_t(round + 3) % choices.size()]);
        scan.push(batchOfEvents(round + 100));
        settle();
        ASSERT_EQ(c.list().filteredPositions(), freshList(c)) << "after a new order and new hosts";
        ASSERT_EQ(c.list().filteredCount(), freshList(c).size());
    }
    c.deleteHosts({c.hosts().all()[3].id, c.hosts().all()[10].id});
    EXPECT_EQ(c.list().filteredPositions(), freshList(c)) << "after a removal";
    // Hosts changed and not yet read, then a removal among and after them, then news of more.
    scan.push(batchOfEvents(7));
    settle();
    c.deleteHosts({c.hosts().all()[0].id, c.hosts().all()[12].id, c.hosts().all().back().id});
    scan.push(batchOfEvents(8));
    settle();
    EXPECT_EQ(c.list().filteredPositions(), freshList(c)) << "after changes around a removal";
    LanguageGuard french{AppLanguage::fr};
    EXPECT_EQ(c.list().filteredPositions(), freshList(c)) << "in another language";
}

// Hosts with names, vendors and MACs that tie, differ in case and accents, or are missing; some
// unanswered, some with open ports.
std::vector<Host> variedHosts() {
    static const std::vector<std::optional<std::string>> names = {
        std::nullopt, "alpha", "Alpha", "bravo-10", "bravo-9", "Émile", "zulu", "alpha-2"};
    std::vector<Host> hosts;
    for (int n = 0; n < 48; ++n) {
        Host host = hostAt("10.0." + std::to_string(n % 3) + "." + std::to_string((n * 37) % 97),
                           n % 7 == 3 ? Host::Status::dead : Host::Status::alive);
        host.hostname = names[std::size_t(n * 5) % names.size()];
        if (n % 4 != 1) {
            host.vendor = n % 3 == 0 ? "Acme" : "Brightline";
        }
        if (n % 5 != 2) {
            host.mac = "aa:00:00:00:00:" + std::to_string(10 + n % 11);
        }
        if (n % 4 == 0) {
            host.openPorts = {22, 80};
        }
        hosts.push_back(std::move(host));
    }
    return hosts;
}

// A large list follows new rules on a worker: until its list lands, reads give the list as it
// was, and then what a fresh filter and sort give, whether the new list comes from every host,
// from the list shown narrowed by a search that grew, or from it reordered.
TEST_F(HostListViewTest, ALargeListFollowsNewRulesOnAWorker) {
    auto& c = showing(variedHosts());
    c.list().setOffThreadFrom(1);
    using Change = std::function<void(HostListView&)>;
    const auto search = [](std::string text) {
        return [text](HostListView& l) { l.setSearchQuery(text); };
    };
    const auto sort = [](SortKey key, bool ascending) {
        return [key, ascending](HostListView& l) { l.setSortChoice({key, ascending}); };
    };
    const std::vector<std::pair<const char*, Change>> steps{
        {"by name", sort(SortKey::name, true)},
        {"by vendor", sort(SortKey::vendor, true)},
        {"by name reversed", sort(SortKey::name, false)},
        {"a search", search("a")},
        {"the search grows", search("al")},
        {"it grows in another case", search("ALP")},
        {"by MAC then", sort(SortKey::mac, true)},
        {"the search shrinks", search("a")},
        {"another search", search("é")},
        {"no search", search("")},
        {"a scope filter", [](HostListView& l) { l.setFilterHasVendor(true); }},
        {"the search under it", search("bravo")},
        {"unanswered shown", [](HostListView& l) { l.setShowDeadHosts(true); }},
        {"by address", sort(SortKey::ip, true)},
        {"by latency", sort(SortKey::latency, false)},
    };
    for (const auto& [name, change] : steps) {
        SCOPED_TRACE(name);
        const std::vector<std::size_t> before = c.list().filteredPositions();
        QSignalSpy changed(&c.list(), &HostListView::filteredHostsChanged);
        change(c.list());
        EXPECT_EQ(c.list().filteredPositions(), before) << "until the new list lands";
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }));
        settle();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(c.list().filteredPositions(), freshList(c));
    }
}

// A later change of the rules supersedes the list being made, which never lands; a change of
// the labels drops it, and the list is made at the next read; a change of the hosts has it made
// again. Either way the list says once that it changed.
TEST_F(HostListViewTest, ALargeListBeingMadeGivesWayToLaterChanges) {
    const std::vector<std::pair<const char*, std::function<void(ScanController&)>>> cases{
        {"another order",
         [](auto& c) {
             c.list().setSortChoice({SortKey::vendor, false});
         }},
        {"a search", [](auto& c) { c.list().setSearchQuery("alpha"); }},
        {"the order back",
         [](auto& c) {
             c.list().setSortChoice({SortKey::ip, true});
         }},
        {"a host removed", [](auto& c) { c.deleteHosts({c.hosts().all()[5].id}); }},
        {"a label", [](auto& c) { c.labels().set("Kitchen", c.hosts().all()[7]); }},
    };
    for (const auto& [name, meanwhile] : cases) {
        SCOPED_TRACE(name);
        const auto made = makeController();
        auto& c = *made;
        c.applySnapshot(documentOf(variedHosts()));
        c.list().setOffThreadFrom(1);
        settle();
        QSignalSpy changed(&c.list(), &HostListView::filteredHostsChanged);
        c.list().setSortChoice({SortKey::name, true});
        meanwhile(c);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return changed.count() > 0 && c.list().filteredPositions() == freshList(c); }));
        settle();
        EXPECT_EQ(changed.count(), 1);
    }
}

// Hosts that change while a large list is made in a new order: the list shown follows them in
// the order it was made in, and the worker makes the new list again, however often they change.
TEST_F(HostListViewTest, HostsChangingUnderANewOrderLeaveItToTheWorker) {
    {
        const auto made = makeController();
        auto& c = *made;
        c.applySnapshot(documentOf(variedHosts()));
        c.list().setOffThreadFrom(1);
        settle();
        Ips expected = ipsOf(c.hosts().all(), c.list().filteredPositions());
        c.list().setSortChoice({SortKey::name, true});
        const Host removed = c.hosts().all()[5];
        c.deleteHosts({removed.id});
        std::erase(expected, removed.ip);
        EXPECT_EQ(ipsOf(c.hosts().all(), c.list().filteredPositions()), expected)
            << "in the order it was made in";
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.list().filteredPositions() == freshList(c); }));
    }

    auto& c = controller();
    c.list().setOffThreadFrom(1);
    c.settings().setRangeInput("10.0.0.0/24");
    c.start();
    settle();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        c.list().setSortChoice({round % 2 ? SortKey::name : SortKey::vendor, round % 3 == 0});
        scan.push(batchOfEvents(round));
        settle();
        if (round % 4 == 3) {
            c.deleteHosts({c.hosts().all()[std::size_t(round)].id});
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.list().filteredPositions() == freshList(c); }));
    }
}

TEST_F(HostListViewTest, EveryChangeThatMovesTheListSaysSoOnceAndHow) {
    using Change = HostListView::ShownListChange;
    struct Case {
        const char* name;
        std::function<void(ScanController&)> act;
        Change change;
    };
    const std::vector<Case> cases{
        {"unresponsive shown", [](auto& c) { c.list().setShowDeadHosts(true); }, Change::rule},
        {"open ports", [](auto& c) { c.list().setFilterHasOpenPorts(true); }, Change::rule},
        {"label", [](auto& c) { c.list().setFilterHasLabel(true); }, Change::rule},
        {"vendor", [](auto& c) { c.list().setFilterHasVendor(true); }, Change::rule},
        {"identified", [](auto& c) { c.list().setFilterIdentifiedDevice(true); }, Change::rule},
        {"service", [](auto& c) { c.list().setFilterService("_ssh._tcp"); }, Change::rule},
        {"search", [](auto& c) { c.list().setSearchQuery("alpha"); }, Change::rule},
        {"order",
         [](auto& c) {
             c.list().setSortChoice(SortChoice{SortKey::name, true});
         },
         Change::rule},
        {"labelled", [](auto& c) { c.labels().set("Kitchen", c.hosts().all()[0]); }, Change::rule},
        {"removed", [](auto& c) { c.deleteHosts({c.hosts().all()[0].id}); }, Change::hostsReplaced},
        {"reopened", [](auto& c) { c.applySnapshot(documentOf(listFixture())); },
         Change::hostsReplaced},
    };
    for (const auto& test : cases) {
        const auto fresh = makeController();
        auto& c = *fresh;
        c.applySnapshot(documentOf(listFixture()));
        QSignalSpy changed(&c.list(), &HostListView::filteredHostsChanged);
        test.act(c);
        ASSERT_EQ(changed.count(), 1) << test.name;
        EXPECT_EQ(changed[0][0].value<Change>(), test.change) << test.name;
    }

    // A run's hosts, appended or updated.
    auto& c = controller();
    c.settings().setRangeInput("10.0.0.0/24");
    c.start();
    settle();
    QSignalSpy changed(&c.list(), &HostListView::filteredHostsChanged);
    scan.push({HostEvent{hostAt("10.0.0.1")}, HostEvent{hostAt("10.0.0.1", Host::Status::dead)}});
    settle();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<Change>(), Change::hostsEdited);
}

TEST_F(HostListViewTest, TheWelcomeViewFollowsTheCountsOfTheList) {
    auto& c = controller();
    EXPECT_TRUE(c.list().showsDiscoveryEmptyState()) << "nothing listed";
    c.settings().setRangeInput("10.0.0.0/24");
    c.start();
    settle();
    const auto feed = [this](Host host) {
        scan.push(ScanEvent{HostEvent{std::move(host)}});
        settle();
    };
    feed(hostAt("10.0.0.1", Host::Status::dead));
    EXPECT_TRUE(c.list().showsDiscoveryEmptyState()) << "only a dead host, dead hosts hidden";
    c.list().setShowDeadHosts(true);
    EXPECT_FALSE(c.list().showsDiscoveryEmptyState()) << "the dead host is listed";
    c.list().setShowDeadHosts(false);
    feed(hostAt("10.0.0.2", Host::Status::scanning));
    EXPECT_FALSE(c.list().showsDiscoveryEmptyState()) << "a host being probed is listed";
    feed(hostAt("10.0.0.2", Host::Status::dead));
    EXPECT_TRUE(c.list().showsDiscoveryEmptyState());
    feed(hostAt("10.0.0.2"));
    EXPECT_FALSE(c.list().showsDiscoveryEmptyState()) << "one alive";
    feed(hostAt("10.0.0.2", Host::Status::dead));
    EXPECT_TRUE(c.list().showsDiscoveryEmptyState()) << "alive again no more";
    c.list().setSearchQuery("zzz");
    EXPECT_FALSE(c.list().showsDiscoveryEmptyState())
        << "an empty result of a search is the table's";
    c.list().setSearchQuery("");
    c.list().setFilterHasOpenPorts(true);
    EXPECT_FALSE(c.list().showsDiscoveryEmptyState()) << "and so is one of a scope filter";
    c.list().clearScopeFilters();
    c.deleteHosts({c.hosts().all()[0].id, c.hosts().all()[1].id});
    EXPECT_TRUE(c.list().showsDiscoveryEmptyState());
}

} // namespace
} // namespace quarry
