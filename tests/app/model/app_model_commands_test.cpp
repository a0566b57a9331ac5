#include "app/model/app_model.h"

#include "core/probes/network_interface.h"
#include "support/app_model_fixture.h"

#include <functional>

namespace quarry {
namespace {

using namespace std::chrono_literals;
using testing::AppModelTest;

class AppModelSelectionTest : public AppModelTest {
protected:
    // Three answering hosts, the run finished; returns their ids in list order.
    std::vector<Uuid> threeHosts() {
        startRun();
        auto named = [](const std::string& ip, const std::string& name) {
            auto host = aliveHost(ip);
            host.hostname = name;
            host.mac = "AA:BB:CC:00:00:0" + ip.substr(ip.size() - 1);
            return host;
        };
        feed({HostEvent{named("10.0.0.1", "printer")}, HostEvent{named("10.0.0.2", "nas")},
              HostEvent{named("10.0.0.3", "nas-backup")}});
        endRun();
        std::vector<Uuid> ids;
        for (const auto& host : controller().hosts().all()) {
            ids.push_back(host.id);
        }
        return ids;
    }
    const std::vector<std::string>& copied() const { return desktop.clipboard->texts; }
};

TEST_F(AppModelSelectionTest, CopiesOnlySelectedHostsTheListShows) {
    const auto ids = threeHosts();
    controller().hosts().setSelection({ids.begin(), ids.end()});
    controller().list().setSearchQuery("nas");
    model().copySelectedIPs();
    EXPECT_EQ(copied(), std::vector<std::string>{"10.0.0.2\n10.0.0.3"});
    EXPECT_EQ(model().status().statusMessage(), "2 addresses copied");

    controller().hosts().setSelection({ids[1]});
    model().copySelectedIPs();
    EXPECT_EQ(copied().back(), "10.0.0.2");
    EXPECT_EQ(model().status().statusMessage(), "Address 10.0.0.2 copied");

    // Selected but hidden: nothing copied, nothing said.
    controller().hosts().setSelection({ids[0]});
    timers->advance(3s);
    model().copySelectedIPs();
    EXPECT_EQ(copied().size(), 2u);
    EXPECT_FALSE(model().status().statusFlash());
}

// The run's state and the messages flashed write their counts in plain digits, in both
// languages.
TEST_F(AppModelSelectionTest, CountsInMessagesAreInPlainDigits) {
    startRun("10.0.0.0/20");
    std::vector<ScanEvent> events;
    for (std::uint32_t i = 0; i < 2'400; ++i) {
        events.emplace_back(HostEvent{
            aliveHost("10.0." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250))});
    }
    feed(events);
    endRun();
    EXPECT_TRUE(model().status().statusMessage().starts_with("2400 devices found"))
        << model().status().statusMessage();

    // Each language copies and removes the first 1200 hosts left.
    const struct {
        AppLanguage language;
        const char* copied;
        const char* removed;
    } cases[] = {
        {AppLanguage::en, "1200 addresses copied", "1200 devices removed from the list"},
        {AppLanguage::fr, "1200 adresses copiées", "1200 appareils retirés de la liste"},
    };
    for (const auto& c : cases) {
        LanguageGuard guard(c.language);
        std::set<Uuid> half;
        for (const auto& host : controller().hosts().all()) {
            if (half.size() < 1'200) {
                half.insert(host.id);
            }
        }
        controller().hosts().setSelection(half);
        model().copySelectedIPs();
        EXPECT_EQ(model().status().statusMessage(), c.copied);
        model().deleteSelected();
        EXPECT_EQ(model().status().statusMessage(), c.removed);
    }
}

TEST_F(AppModelSelectionTest, CopyNamesWhatWasCopied) {
    struct Case {
        const char* french;
        const char* english;
        const char* frenchMessage;
        const char* englishMessage;
    };
    const std::vector<Case> cases{
        {"Adresse", "Address", "Adresse copiée", "Address copied"},
        // Only the last letter counts.
        {"Adresse MAC", "MAC address", "Adresse MAC copié", "MAC address copied"},
        {"Nom", "Name", "Nom copié", "Name copied"},
    };
    for (const auto& c : cases) {
        model().copy("x", c.english);
        EXPECT_EQ(model().status().statusMessage(), c.englishMessage);
        LanguageGuard french(AppLanguage::fr);
        model().copy("x", c.french);
        EXPECT_EQ(model().status().statusMessage(), c.frenchMessage);
    }
}

TEST_F(AppModelSelectionTest, SelectAllAndRemoveFollowTheListAndTheWholeSelection) {
    const auto ids = threeHosts();
    controller().hosts().setSelection({ids[0]});
    controller().list().setSearchQuery("nas");
    model().selectAll();
    EXPECT_EQ(controller().hosts().selectedIds(), (std::set<Uuid>{ids[1], ids[2]}));

    // A hidden selected host goes too.
    controller().hosts().setSelection({ids[0], ids[1]});
    model().deleteSelected();
    ASSERT_EQ(controller().hosts().all().size(), 1u);
    EXPECT_EQ(controller().hosts().all()[0].ip, "10.0.0.3");
    EXPECT_EQ(model().status().statusMessage(), "2 devices removed from the list");

    controller().hosts().setSelection({ids[2]});
    {
        LanguageGuard french(AppLanguage::fr);
        model().deleteSelected();
        EXPECT_EQ(model().status().statusMessage(), "1 appareil retiré de la liste");
    }
    timers->advance(3s);
    model().deleteSelected(); // empty selection
    EXPECT_FALSE(model().status().statusFlash());
}

// The selection holds hosts, not rows: a search leaves it as it is, a removal takes out only the
// hosts removed, and a new list starts with none. Commands act on it as it is then, and the
// views hear of every change.
TEST_F(AppModelSelectionTest, TheSelectionFollowsSearchesRemovalsAndNewLists) {
    using Step = std::function<void()>;
    const auto search = [this](std::string query) {
        return Step([this, query] { controller().list().setSearchQuery(query); });
    };
    const auto idOf = [this](const std::string& ip) {
        return controller().hosts().byAddress(ip).value().id;
    };
    const auto select = [&](std::string ip) {
        return Step([&, ip] { controller().hosts().setSelection({idOf(ip)}); });
    };
    const auto remove = [&](std::string ip) {
        return Step([&, ip] { controller().deleteHosts({idOf(ip)}); });
    };
    const Step selectAll = [this] { model().selectAll(); };
    const Step deleteSelected = [this] { model().deleteSelected(); };
    const Step reopen = [this] {
        ScanSnapshot snapshot;
        snapshot.hosts = {aliveHost("10.0.0.1"), aliveHost("10.0.0.2")};
        controller().applySnapshot(snapshot);
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> selected; // in list order
        std::string copied;                // what Copy takes: the selected hosts shown
        std::vector<std::string> listed;
    } cases[] = {
        {"select all, then a search: the hidden stay selected, a copy takes the shown",
         {selectAll, search("nas")},
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"},
         "10.0.0.2\n10.0.0.3",
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"select all under a search, then the search cleared: those shown then",
         {search("nas"), selectAll, search("")},
         {"10.0.0.2", "10.0.0.3"},
         "10.0.0.2\n10.0.0.3",
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"select all, then one row",
         {selectAll, select("10.0.0.2")},
         {"10.0.0.2"},
         "10.0.0.2",
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"select all, then a host before the others removed: they keep their hosts",
         {selectAll, remove("10.0.0.1")},
         {"10.0.0.2", "10.0.0.3"},
         "10.0.0.2\n10.0.0.3",
         {"10.0.0.2", "10.0.0.3"}},
        {"one host selected, then one before it removed",
         {select("10.0.0.3"), remove("10.0.0.2")},
         {"10.0.0.3"},
         "10.0.0.3",
         {"10.0.0.1", "10.0.0.3"}},
        {"select all under a search, then delete: only they go",
         {search("nas"), selectAll, search(""), deleteSelected},
         {},
         "",
         {"10.0.0.1"}},
        {"select all, then a saved scan replaces the list: nothing selected",
         {selectAll, reopen},
         {},
         "",
         {"10.0.0.1", "10.0.0.2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        threeHosts();
        controller().list().setSearchQuery("");
        desktop.clipboard->texts.clear();
        std::set<Uuid> heard;
        const auto listening =
            QObject::connect(&controller().hosts(), &ScanHosts::selectionChanged, &controller(),
                             [&] { heard = controller().hosts().selectedIds(); });
        for (const Step& step : c.steps) {
            step();
        }
        QObject::disconnect(listening);
        std::vector<std::string> selected;
        for (const Host& host : controller().hosts().selected()) {
            selected.push_back(host.ip);
        }
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(controller().hosts().selection().size(), c.selected.size());
        EXPECT_EQ(heard, controller().hosts().selectedIds()) << "the views heard the last change";
        std::vector<std::string> listed;
        for (const Host& host : controller().hosts().all()) {
            listed.push_back(host.ip);
        }
        EXPECT_EQ(listed, c.listed);
        model().copySelectedIPs();
        EXPECT_EQ(copied(), c.copied.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.copied});
    }
}

TEST_F(AppModelSelectionTest, RangeEditsAndTheirGuards) {
    controller().settings().setRangeInput("bad range");
    model().startScan();
    const auto error = controller().progress().lastError();
    ASSERT_TRUE(error);
    EXPECT_EQ(model().status().statusFlash(), error);
    timers->advance(3s);
    EXPECT_EQ(model().status().statusMessage(), *error) << "the error stays after the flash";

    NetworkInterfaceInfo interface;
    interface.name = "eth0";
    interface.ipv4 = "192.168.1.20";
    interface.netmaskBits = 24;
    model().useInterface(interface);
    EXPECT_EQ(controller().settings().rangeInput(), interface.cidr());
    EXPECT_EQ(controller().progress().lastError(), error) << "useInterface leaves the error";

    model().setRange(" \t10.0.0.0/24 \t");
    EXPECT_EQ(controller().settings().rangeInput(), "10.0.0.0/24");
    EXPECT_FALSE(controller().progress().lastError());

    startRun("10.0.0.1-10.0.0.5");
    model().setRange("172.16.0.0/24");
    model().useInterface(interface);
    EXPECT_EQ(controller().settings().rangeInput(), "10.0.0.1-10.0.0.5");
}

TEST_F(AppModelSelectionTest, PortScanSheetOpensForTargetsAndStartsOnlyOnAValidList) {
    const auto ids = threeHosts();
    model().beginPortScan(); // nothing selected
    EXPECT_FALSE(model().presentation().isPresented(Presentation::portScan));

    controller().hosts().setSelection({ids[0]});
    model().beginPortScan();
    EXPECT_TRUE(model().presentation().isPresented(Presentation::portScan));
    EXPECT_EQ(model().inputs().portScanTargets(),
              SelectedPositions(controller().hosts().positionsOfIds({ids[0]})));

    model().inputs().setPortsInput("22, 80-");
    EXPECT_FALSE(model().startPortScan());
    EXPECT_TRUE(model().presentation().isPresented(Presentation::portScan));
    EXPECT_FALSE(controller().progress().portScanStatus().inProgress());

    model().inputs().setPortsInput("22, 80");
    EXPECT_TRUE(model().startPortScan());
    EXPECT_FALSE(model().presentation().isPresented(Presentation::portScan));
    EXPECT_TRUE(controller().progress().portScanStatus().inProgress());

    // While it runs, no other sheet opens.
    model().beginPortScan(std::set<Uuid>{ids[1]});
    EXPECT_FALSE(model().presentation().isPresented(Presentation::portScan));
    EXPECT_EQ(model().inputs().portScanTargets(),
              SelectedPositions(controller().hosts().positionsOfIds({ids[0]})));
}

TEST_F(AppModelSelectionTest, WakeReportsTheCountsInAnAlert) {
    const auto ids = threeHosts();
    controller().hosts().setSelection({ids[0], ids[2]});
    model().wakeSelected();
    settle();
    ASSERT_EQ(wakeCalls.size(), 1u);
    EXPECT_EQ(wakeCalls[0].size(), 2u);
    ASSERT_EQ(desktop.alerts->shown.size(), 1u);
    EXPECT_EQ(desktop.alerts->shown[0].first, "Wake-on-LAN");
    EXPECT_EQ(desktop.alerts->shown[0].second,
              "Packets sent: 2. Failed: 0. Sending a packet does not guarantee the device "
              "woke up.");
}

TEST_F(AppModelSelectionTest, SortChoiceOrdersTheControllersList) {
    threeHosts();
    controller().list().toggleSort(SortKey::ip); // the active column flips
    EXPECT_FALSE(controller().list().sortChoice().ascending);
    EXPECT_EQ(controller().list().filteredHosts().front().ip, "10.0.0.3");
    controller().list().toggleSort(SortKey::name);
    EXPECT_EQ(controller().list().sortChoice(), (SortChoice{SortKey::name, true}));
    EXPECT_EQ(controller().list().filteredHosts().front().ip, "10.0.0.2"); // nas
}

} // namespace
} // namespace quarry
