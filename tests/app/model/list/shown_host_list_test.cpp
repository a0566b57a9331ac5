#include "app/model/list/shown_host_list.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/model/host_fixtures.h"
#include "app/model/list/removed_positions.h"
#include "app/platform/disposal.h"
#include "core/model/host.h"
#include "support/language_guard.h"

namespace {

using namespace quarry;
using test::hostAt;
using Rules = ShownHostList::Rules;

// A list made beforehand for a new host list (off the main thread, as a saved scan is read) is
// taken as it is at the next read, and made again if a host, a rule or the language changed
// since it was made.
TEST(ShownHostList, TakesTheListMadeBeforehandOnlyIfNothingChangedSince) {
    LanguageGuard english(AppLanguage::en);
    const std::vector<Host> hosts = {hostAt("10.0.0.3"), hostAt("10.0.0.1"), hostAt("10.0.0.2")};
    // Not what a pass over the hosts gives: a list taken as made shows it.
    const std::vector<std::size_t> marker = {2, 0};
    const std::vector<std::size_t> fresh = {1, 2, 0};
    struct Case {
        const char* name;
        std::function<void(ShownHostList&, Rules&)> change;
        std::vector<std::size_t> shown;
    };
    const std::vector<Case> cases = {
        {"nothing", [](ShownHostList&, Rules&) {}, marker},
        {"a host", [&](ShownHostList& list, Rules&) { list.hostUpdated(1, hosts[1]); }, fresh},
        {"the search", [](ShownHostList&, Rules& rules) { rules.filter.searchQuery = "10.0"; },
         fresh},
        {"the order",
         [](ShownHostList&, Rules& rules) {
             rules.order = {{SortKey::ip, false}};
         },
         {0, 2, 1}},
        {"a label", [](ShownHostList&, Rules& rules) { rules.labels["10.0.0.9"] = "Printer"; },
         fresh},
    };
    for (const Case& c : cases) {
        ShownHostList list;
        HostSorter sorter;
        sorter.assignAll(hosts);
        Rules rules{HostFilter{}, LabelTable{}, defaultSortOrder()};
        auto prepared = ShownHostList::Prepared::of(hosts, sorter, rules);
        EXPECT_EQ(prepared.shown, fresh) << c.name;
        prepared.shown = marker;
        prepared.rows = ShownHostList::Rows::of(hosts, marker);
        list.hostsReplaced(std::move(sorter), std::move(prepared));
        c.change(list, rules);
        EXPECT_EQ(list.positions(hosts, rules.filter, rules.labels, rules.order), c.shown)
            << c.name;
        // Its rows come with it, or not at all.
        const auto rows = list.takeRows();
        EXPECT_EQ(rows.has_value(), c.shown == marker) << c.name;
        if (rows) {
            EXPECT_EQ(rows->positions, marker) << c.name;
        }
    }

    ShownHostList list;
    HostSorter sorter;
    sorter.assignAll(hosts);
    const Rules rules{HostFilter{}, LabelTable{}, defaultSortOrder()};
    auto prepared = ShownHostList::Prepared::of(hosts, sorter, rules);
    prepared.shown = marker;
    list.hostsReplaced(std::move(sorter), std::move(prepared));
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(list.positions(hosts, rules.filter, rules.labels, rules.order), fresh)
        << "another language";
}

// The rows made with a list beforehand hold each row's position and id and each position's
// row; a view takes them once, and only while the list read last is the one made beforehand.
TEST(ShownHostList, GivesTheRowsMadeBeforehandOnceWhileTheListIsUnchanged) {
    LanguageGuard english(AppLanguage::en);
    std::vector<Host> hosts = {hostAt("10.0.0.3"), hostAt("10.0.0.1"), hostAt("10.0.0.2"),
                               hostAt("10.0.0.4", Host::Status::dead)};
    for (Host& host : hosts) {
        host.id = Uuid::random();
    }
    const Rules rules{HostFilter{}, LabelTable{}, defaultSortOrder()};
    const auto readList = [&](ShownHostList& list) {
        HostSorter sorter;
        sorter.assignAll(hosts);
        list.hostsReplaced(std::move(sorter), ShownHostList::Prepared::of(hosts, sorter, rules));
        return list.positions(hosts, rules.filter, rules.labels, rules.order);
    };

    ShownHostList taken;
    const std::vector<std::size_t> shown = readList(taken);
    ASSERT_EQ(shown, (std::vector<std::size_t>{1, 2, 0})); // the unanswered host hidden
    const auto rows = taken.takeRows();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->positions, shown);
    EXPECT_EQ(rows->ids, (std::vector<Uuid>{hosts[1].id, hosts[2].id, hosts[0].id}));
    EXPECT_EQ(rows->rowOfPosition, (std::vector<int>{2, 0, 1, -1}));
    EXPECT_FALSE(taken.takeRows().has_value()) << "taken twice";

    struct Case {
        const char* name;
        std::function<void(ShownHostList&)> change;
        bool removesFirst = false;
    };
    const std::vector<std::size_t> first = {0};
    const std::vector<Case> changes = {
        {"a host removed", [&](ShownHostList& l) { l.hostsRemoved(RemovedPositions(first)); },
         true},
        {"a host changed", [&](ShownHostList& l) { l.hostUpdated(2, hosts[2]); }},
        {"the filter", [](ShownHostList& l) { l.filterChanged(); }},
        {"the order", [](ShownHostList& l) { l.orderChanged(); }},
        {"the labels", [](ShownHostList& l) { l.labelsChanged(); }},
        {"the hosts replaced", [&](ShownHostList& l) { l.hostsReplaced(hosts); }},
    };
    for (const Case& c : changes) {
        ShownHostList changed;
        readList(changed);
        c.change(changed);
        const std::vector<Host> after(hosts.begin() + (c.removesFirst ? 1 : 0), hosts.end());
        changed.positions(after, rules.filter, rules.labels, rules.order);
        EXPECT_FALSE(changed.takeRows().has_value()) << c.name;
    }
}

// A small list replacing a large one (whose keys are freed elsewhere, being many) is sorted by
// its own keys, and so are the hosts that arrive after it.
TEST(ShownHostList, ASmallListReplacingALargeOneIsSortedByItsOwnKeys) {
    LanguageGuard english(AppLanguage::en);
    const auto named = [](std::uint32_t i, std::string name) {
        Host host = hostAt("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256));
        host.hostname = std::move(name);
        return host;
    };
    std::vector<Host> large;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        large.push_back(named(i, "host-" + std::to_string((i * 7919) % 5000)));
    }
    const Rules byName{HostFilter{}, LabelTable{}, {{SortKey::name, true}}};
    ShownHostList list;
    HostSorter largeKeys;
    largeKeys.assignAll(large);
    ASSERT_GT(largeKeys.size(), Disposal::worthAWorker);
    list.hostsReplaced(std::move(largeKeys));
    ASSERT_EQ(list.positions(large, byName.filter, byName.labels, byName.order).size(), 5000u);

    std::vector<Host> small = {named(0, "delta"), named(1, "alpha"), named(2, "charlie")};
    HostSorter smallKeys;
    smallKeys.assignAll(small);
    list.hostsReplaced(std::move(smallKeys));
    EXPECT_EQ(list.positions(small, byName.filter, byName.labels, byName.order),
              (std::vector<std::size_t>{1, 2, 0}));

    small.push_back(named(3, "bravo"));
    list.hostAppended(3, small[3]);
    EXPECT_EQ(list.positions(small, byName.filter, byName.labels, byName.order),
              (std::vector<std::size_t>{1, 3, 2, 0}));
}

} // namespace
