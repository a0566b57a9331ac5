// The device list driven as a person would: mouse and keys on the real widgets (offscreen).
#include <QAction>
#include <QDeadlineTimer>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <ranges>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/list/host_filter.h"
#include "app/model/list/host_sort_order.h"
#include "app/views/chrome/status_summary.h"
#include "app/views/controls/menu_mnemonics.h"
#include "app/views/controls/text_button.h"
#include "app/views/device_table/device_context_menu.h"
#include "app/views/device_table/device_empty_view.h"
#include "app/views/device_table/device_table_header.h"
#include "columns_without.h"
#include "core/model/json_preferences_store.h"
#include "device_table_fixture.h"
#include "device_table_fixture_hosts.h"
#include "support/language_guard.h"

namespace quarry::testing {
namespace {

// The paints that reach a widget from now on, how many and what they cover; Qt stops sending
// them when it goes.
class Paints : public QObject {
public:
    explicit Paints(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

class DeviceListTest : public DeviceTableTest {
protected:
    void SetUp() override {
        list();
        scanHosts(sampleNetwork());
    }

    // Rows are named by their address's last number: 1, 10, 20, 30, 40, 50, 70 (the dead .60 is
    // hidden).
    std::set<std::string> ips(std::initializer_list<int> lastNumbers) {
        std::set<std::string> result;
        for (const int n : lastNumbers) {
            result.insert("192.168.1." + std::to_string(n));
        }
        return result;
    }
    int rowOf(int lastNumber) {
        const auto shown = shownIPs();
        const auto found =
            std::find(shown.begin(), shown.end(), "192.168.1." + std::to_string(lastNumber));
        EXPECT_NE(found, shown.end());
        return static_cast<int>(found - shown.begin());
    }
    // A point of the row away from its chips and status symbols.
    QPoint blankOf(int lastNumber) { return QPoint(990, rowCentre(rowOf(lastNumber)).y()); }

    void click(int lastNumber, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(view().viewport(), Qt::LeftButton, modifiers, blankOf(lastNumber));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&view(), key, modifiers);
    }

    QAction* action(QMenu& menu, const char* text) {
        for (QAction* item : menu.actions()) {
            if (MenuMnemonics::plain(item->text()) == QString::fromUtf8(text)) {
                return item;
            }
        }
        ADD_FAILURE() << "no item " << text;
        return nullptr;
    }
    QStringList titles(QMenu& menu) {
        QStringList texts;
        for (QAction* item : menu.actions()) {
            texts << (item->isSeparator() ? QStringLiteral("-")
                                          : MenuMnemonics::plain(item->text()));
        }
        return texts;
    }
    Uuid idOf(int lastNumber) { return rows().host(rowOf(lastNumber)).id; }
};

TEST_F(DeviceListTest, MouseAndKeysSelectRows) {
    const struct {
        const char* name;
        std::function<void()> gestures;
        std::set<std::string> selected;
    } cases[] = {
        {"click", [&] { click(20); }, ips({20})},
        {"shift-click ranges",
         [&] {
             click(10);
             click(40, Qt::ShiftModifier);
         },
         ips({10, 20, 30, 40})},
        {"ctrl-click adds",
         [&] {
             click(10);
             click(40, Qt::ControlModifier);
         },
         ips({10, 40})},
        {"ctrl-click removes",
         [&] {
             click(10);
             click(40, Qt::ControlModifier);
             click(10, Qt::ControlModifier);
         },
         ips({40})},
        {"down from the last selected",
         [&] {
             click(10);
             click(30, Qt::ControlModifier);
             key(Qt::Key_Down);
         },
         ips({40})},
        {"shift-down extends",
         [&] {
             click(20);
             key(Qt::Key_Down, Qt::ShiftModifier);
             key(Qt::Key_Down, Qt::ShiftModifier);
         },
         ips({20, 30, 40})},
        {"up at the top stays",
         [&] {
             click(1);
             key(Qt::Key_Up);
         },
         ips({1})},
        {"escape clears",
         [&] {
             click(1);
             click(20, Qt::ShiftModifier);
             key(Qt::Key_Escape);
         },
         ips({})},
        {"a click after select all keeps its row alone",
         [&] {
             model().selectAll();
             click(30);
         },
         ips({30})},
        {"ctrl-click after select all takes its row out",
         [&] {
             model().selectAll();
             click(30, Qt::ControlModifier);
         },
         ips({1, 10, 20, 40, 50, 70})},
        {"up after select all steps from the last row",
         [&] {
             model().selectAll();
             key(Qt::Key_Up);
         },
         ips({50})},
    };
    for (const auto& c : cases) {
        controller().hosts().setSelection({});
        c.gestures();
        EXPECT_EQ(selectedIPs(), c.selected) << c.name;
    }
}

TEST_F(DeviceListTest, AClickGivesTheListTheKeysAndHeldArrowsDoNotRepeat) {
    view().clearFocus();
    click(20);
    EXPECT_TRUE(view().hasFocus());
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&view(), &repeated);
    EXPECT_EQ(selectedIPs(), ips({20}));
}

TEST_F(DeviceListTest, ArrowsOnAnEmptyListPassOn) {
    controller().list().setSearchQuery("nothing like it");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&view(), &down);
    EXPECT_FALSE(down.isAccepted());
}

TEST_F(DeviceListTest, DoubleClickSelectsTheRowAndShowsTheInspector) {
    model().presentation().setShowInspector(false);
    click(10);
    click(30, Qt::ControlModifier);
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, blankOf(40));
    EXPECT_EQ(selectedIPs(), ips({40}));
    EXPECT_TRUE(model().presentation().showInspector());
    EXPECT_EQ(view().anchor(), idOf(40));
}

TEST_F(DeviceListTest, SelectionSurvivesSortingAndFiltering) {
    click(20);
    click(40, Qt::ControlModifier);
    controller().list().toggleSort(SortKey::name);
    controller().list().setFilterHasOpenPorts(true);
    EXPECT_EQ(selectedIPs(), ips({20, 40}));
    controller().list().setFilterHasOpenPorts(false);
    EXPECT_EQ(selectedIPs(), ips({20, 40}));
}

// Every row has the same height whatever it shows, so a row's text changing moves no row: a
// list of a million rows laid out again at each refreshed host held the window for 20-60 ms.
// Qt's list puts its layout off on a timer of its own; none may start, and the rows are
// repainted.
TEST_F(DeviceListTest, ChangedRowsAreRepaintedWithoutLayingTheListOutAgain) {
    settleList();
    Paints paints(*view().viewport());
    const int last = rows().rowCount() - 1;
    const struct {
        const char* name;
        int first;
        int last;
    } changes[] = {{"one row", 2, 2}, {"every row", 0, last}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        paints.count = 0;
        emit rows().dataChanged(rows().index(change.first, 0),
                                rows().index(change.last, rows().columnCount() - 1));
        EXPECT_FALSE(hasPendingTimers(view())) << "the list is to be laid out again";
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_GT(paints.count, 0) << "the changed rows were not repainted";
    }
}

// Over preferences written on a worker, as the window keeps them: a label edit is then known
// to concern one device.
class DeviceListLabelTest : public DeviceListTest {
protected:
    DeviceListLabelTest() {
        auto written = std::make_shared<JsonPreferencesStore>(
            std::filesystem::path(folder.filePath("preferences.json").toStdString()));
        written->writeInBackground();
        store = std::move(written);
    }

    QTemporaryDir folder;
};

// One device's label changes the title of its row alone. Every row in view repainted had each
// long title shaped again: 20-40 ms of the window's thread with 30,000 labels of 250 bytes.
TEST_F(DeviceListLabelTest, ALabelRepaintsItsDevicesRowAlone) {
    settleList();
    Paints paints(*view().viewport());
    const int row = rowOf(20);
    model().setLabel("Printer upstairs", rows().host(row));
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (paints.painted.isEmpty() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    view().viewport()->removeEventFilter(&paints);
    EXPECT_EQ(rows().deviceRow(row).title, "Printer upstairs");
    const QRect rowRect =
        view().visualRect(rows().index(row, 0)).intersected(view().viewport()->rect());
    EXPECT_EQ(paints.painted.boundingRect(), rowRect);
}

TEST_F(DeviceListTest, HeaderClicksToggleTheSortButNotOnTheStatusColumn) {
    DeviceTableHeader& header = list().header();
    const auto clickHeader = [&](DeviceColumn column) {
        const auto cell = header.cellRect(column);
        ASSERT_TRUE(cell);
        QTest::mouseClick(&header, Qt::LeftButton, {}, cell->center());
    };
    clickHeader(DeviceColumn::status);
    EXPECT_EQ(controller().list().sortChoice(), (SortChoice{SortKey::ip, true}));
    EXPECT_EQ(header.sortedColumn(), DeviceColumn::ip);
    clickHeader(DeviceColumn::ip);
    EXPECT_EQ(controller().list().sortChoice(), (SortChoice{SortKey::ip, false}));
    EXPECT_EQ(header.sortChoice(), controller().list().sortChoice());
    EXPECT_EQ(shownIPs().front(), "192.168.1.70");
    clickHeader(DeviceColumn::services);
    EXPECT_EQ(controller().list().sortChoice(), (SortChoice{SortKey::ports, true}));
    EXPECT_EQ(header.sortedColumn(), DeviceColumn::services);
    EXPECT_EQ(shownIPs().front(), "192.168.1.20");    // four open ports
    controller().list().toggleSort(SortKey::latency); // chosen outside the header
    EXPECT_EQ(header.sortedColumn(), DeviceColumn::latency);
}

// On a large list, a click on a header marks the new order at once and the rows follow once its
// list, made on a worker, lands; a second click before then supersedes the first, whose order
// never shows. The selection and the current row stay with their hosts.
TEST_F(DeviceListTest, RowsFollowAHeaderClickWhenTheirListIsMade) {
    HostListView& shown = controller().list();
    shown.setOffThreadFrom(1);
    DeviceTableHeader& header = list().header();
    const auto clickHeader = [&](DeviceColumn column) {
        const auto cell = header.cellRect(column);
        ASSERT_TRUE(cell);
        QTest::mouseClick(&header, Qt::LeftButton, {}, cell->center());
    };
    const auto listedIn = [&](SortChoice choice) {
        const auto& hosts = controller().hosts().all();
        auto positions = shown.filter().select(hosts, controller().labels().table());
        HostSorter().sort(hosts, positions, choice.order());
        std::vector<std::string> listed;
        for (const std::size_t position : positions) {
            listed.push_back(hosts[position].ip);
        }
        return listed;
    };
    click(20);
    click(40, Qt::ControlModifier);
    const Uuid current = rows().host(view().currentIndex().row()).id;
    std::vector<std::vector<std::string>> orders; // each order the rows took
    const auto noteOrder = [&] { orders.push_back(shownIPs()); };
    QObject::connect(&rows(), &QAbstractItemModel::layoutChanged, &rows(), noteOrder);
    QObject::connect(&rows(), &QAbstractItemModel::rowsMoved, &rows(), noteOrder);
    QObject::connect(&rows(), &QAbstractItemModel::modelReset, &rows(), noteOrder);
    const auto before = shownIPs();

    clickHeader(DeviceColumn::name);
    EXPECT_EQ(header.sortedColumn(), DeviceColumn::name);
    EXPECT_EQ(shownIPs(), before) << "the rows wait for their list";
    clickHeader(DeviceColumn::vendor);
    EXPECT_EQ(header.sortedColumn(), DeviceColumn::vendor);
    const auto byVendor = listedIn({SortKey::vendor, true});
    ASSERT_NE(byVendor, listedIn({SortKey::name, true}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIPs() == byVendor; }));
    QTest::qWait(0);
    EXPECT_EQ(orders, std::vector<std::vector<std::string>>{byVendor})
        << "the order of the first click never showed";
    EXPECT_EQ(selectedIPs(), ips({20, 40}));
    EXPECT_EQ(rows().host(view().currentIndex().row()).id, current);

    // A search narrows the rows the same way, and its erasure brings them back.
    shown.setSearchQuery("lan");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().rowCount() < int(byVendor.size()); }));
    EXPECT_EQ(shownIPs(), listedIn({SortKey::vendor, true}));
    shown.setSearchQuery("");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIPs() == byVendor; }));
    EXPECT_EQ(selectedIPs(), ips({20, 40}));
}

// Each way of narrowing the list is told from a list with nothing to show alike by all that ask:
// the welcome view stays away, the empty list says nothing matches and offers a way back, and
// the count reads shown/alive.
TEST_F(DeviceListTest, EveryNarrowingIsSeenByAllThatAsk) {
    LanguageGuard english(AppLanguage::en);
    HostListView& shown = controller().list();
    const auto alive = std::to_string(controller().hosts().aliveCount());
    const std::vector<std::pair<const char*, std::function<void()>>> narrowings{
        {"open ports", [&] { shown.setFilterHasOpenPorts(true); }},
        {"label", [&] { shown.setFilterHasLabel(true); }},
        {"vendor", [&] { shown.setFilterHasVendor(true); }},
        {"identified", [&] { shown.setFilterIdentifiedDevice(true); }},
        {"service", [&] { shown.setFilterService("_nothing._tcp"); }},
        {"search", [&] { shown.setSearchQuery("zzz"); }},
    };
    for (const auto& [name, narrow] : narrowings) {
        SCOPED_TRACE(name);
        narrow();
        EXPECT_TRUE(shown.isNarrowed());
        EXPECT_FALSE(shown.showsDiscoveryEmptyState());
        const std::string summary = statusSummary(controller());
        if (std::to_string(shown.filteredCount()) != alive) {
            EXPECT_EQ(summary.rfind(std::to_string(shown.filteredCount()) + "/" + alive, 0), 0u)
                << summary;
        }
        const DeviceEmptyView& empty = list().emptyView();
        EXPECT_EQ(empty.message(), "No matching devices");
        EXPECT_TRUE(!empty.clearFiltersButton().isHidden() || !empty.clearSearchButton().isHidden())
            << "no way back";
        shown.clearScopeFilters();
        shown.setSearchQuery({});
        EXPECT_FALSE(shown.isNarrowed());
        EXPECT_EQ(empty.message(), "No devices");
    }
    EXPECT_EQ(statusSummary(controller()).rfind(alive + " devices", 0), 0u);
}

// Between the widths at which columns come in, the list and its header show what the columns'
// traits give for its width.
TEST_F(DeviceListTest, ColumnsFollowTheWidth) {
    std::set<double> thresholds;
    for (const auto& traits : kDeviceColumnTraits) {
        if (traits.shownFrom) {
            thresholds.insert(*traits.shownFrom);
        }
    }
    ASSERT_FALSE(thresholds.empty());
    std::vector<int> widths{static_cast<int>(*thresholds.begin()) - 140};
    for (auto it = thresholds.begin(); it != thresholds.end(); ++it) {
        const auto next = std::next(it);
        widths.push_back(
            static_cast<int>(next == thresholds.end() ? *it + 300 : (*it + *next) / 2));
    }
    std::set<std::vector<DeviceColumn>> seen;
    for (const int width : std::views::reverse(widths)) {
        list().resize(width, 300);
        EXPECT_EQ(list().columns(), visibleColumns(width)) << width;
        EXPECT_EQ(list().header().columns(), list().columns()) << width;
        seen.insert(list().columns());
    }
    EXPECT_EQ(seen.size(), widths.size()) << "each width shows other columns";
    EXPECT_TRUE(seen.contains(columnsWithout({})));
}

TEST_F(DeviceListTest, APortChipSelectsItsRowAloneAndOpensTheConnection) {
    click(10);
    const int row = rowOf(1);
    const auto spots = view().hotspots(row);
    const auto http = std::find_if(spots.begin(), spots.end(), [](const auto& spot) {
        return spot.kind == DeviceRowPainter::Hotspot::Kind::portChip && spot.port == 80;
    });
    ASSERT_NE(http, spots.end());
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, http->rect.center().toPoint());
    EXPECT_EQ(selectedIPs(), ips({1}));
    EXPECT_EQ(view().anchor(), idOf(10)); // a chip click leaves the anchor
    ASSERT_EQ(desktop.opener->opened.size(), 1u);
    EXPECT_EQ(desktop.opener->opened[0], "http://192.168.1.1");
}

TEST_F(DeviceListTest, TheMenuActsOnTheSelectionOrOnTheClickedRowAlone) {
    click(10);
    click(20, Qt::ControlModifier);
    EXPECT_EQ(view().contextTargets(rowOf(20)), std::nullopt) << "the selection";
    EXPECT_EQ(view().contextTargets(rowOf(40)), std::set<Uuid>{idOf(40)});
    EXPECT_EQ(selectedIPs(), ips({10, 20}));
}

// On a selected row the menu acts on the selection as such, read by its positions: every shown
// host after Select All, in list order, and a removal without a flash as for given hosts.
TEST_F(DeviceListTest, TheMenuOnASelectedRowAfterSelectAllActsOnEveryShownHost) {
    model().selectAll();
    const auto shown = rows().shownIds();
    std::string addresses;
    std::vector<std::string> macs;
    for (const Host& host : controller().hosts().all()) {
        if (controller().hosts().isSelected(host.id)) {
            addresses += (addresses.empty() ? "" : "\n") + host.ip;
            if (host.mac) {
                macs.push_back(*host.mac);
            }
        }
    }
    DeviceContextMenu menu(model(), view().contextTargets(rowOf(20)));
    EXPECT_EQ(titles(menu).front(), QString::number(shown.size()) + " selected devices");
    action(menu, "Copy IP Addresses")->trigger();
    EXPECT_EQ(desktop.clipboard->texts, std::vector<std::string>{addresses});
    action(menu, "Wake-on-LAN")->trigger();
    EXPECT_EQ(wakeCalls, std::vector<std::vector<std::string>>{macs});
    action(menu, "Scan Ports…")->trigger();
    EXPECT_EQ(model().inputs().portScanTargets(), controller().hosts().selection());
    model().presentation().setPresented(Presentation::portScan, false);
    const auto flash = model().status().statusFlash();
    action(menu, "Remove from List")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_EQ(controller().hosts().all().size(), 1u) << "the hidden host stays";
    EXPECT_EQ(model().status().statusFlash(), flash);
}

TEST_F(DeviceListTest, SingleDeviceMenuItemsReachTheModel) {
    model().presentation().setShowInspector(false);
    const auto printer = std::set<Uuid>{idOf(20)};
    {
        DeviceContextMenu menu(model(), printer);
        EXPECT_EQ(titles(menu),
                  (QStringList{"Device Inspector", "Name…", "-", "Connect", "Scan Ports…",
                               "Refresh", "Wake-on-LAN", "-", "Copy IP Address", "Copy Name",
                               "Copy MAC Address", "-", "Remove from List"}));
        const auto before = model().presentation().labelFocusRequest();
        action(menu, "Name…")->trigger();
        EXPECT_EQ(selectedIPs(), ips({20}));
        EXPECT_TRUE(model().presentation().showInspector());
        EXPECT_EQ(model().presentation().labelFocusRequest(), before + 1);
        action(menu, "Copy IP Address")->trigger();
        action(menu, "Copy MAC Address")->trigger();
        action(menu, "Copy Name")->trigger();
        EXPECT_EQ(desktop.clipboard->texts,
                  (std::vector<std::string>{"192.168.1.20", "00:1b:a9:aa:bb:cc", "printer"}));
        action(menu, "Wake-on-LAN")->trigger();
        EXPECT_EQ(wakeCalls, (std::vector<std::vector<std::string>>{{"00:1b:a9:aa:bb:cc"}}));
        action(menu, "Scan Ports…")->trigger();
        EXPECT_TRUE(model().presentation().isPresented(Presentation::portScan));
        EXPECT_EQ(model().inputs().portScanTargets(),
                  SelectedPositions(controller().hosts().positionsOfIds(printer)));
        const auto connect = menu.actions()[3]->menu();
        ASSERT_NE(connect, nullptr);
        EXPECT_EQ(connect->actions().size(), 10);
        connect->actions()[0]->trigger(); // HTTP
        EXPECT_EQ(desktop.opener->opened, std::vector<std::string>{"http://192.168.1.20"});
        action(menu, "Remove from List")->trigger();
    }
    QApplication::processEvents();
    EXPECT_EQ(rows().rowCount(), 6);
    EXPECT_FALSE(controller().hosts().byAddress("192.168.1.20"));
}

TEST_F(DeviceListTest, MenuLayoutFollowsTheHostsTheIdsStillName) {
    const Uuid stale = Uuid::random();
    {
        // A host without MAC and without any name.
        DeviceContextMenu menu(model(), {idOf(70), stale});
        EXPECT_EQ(titles(menu), (QStringList{"Device Inspector", "Name…", "-", "Connect",
                                             "Scan Ports…", "Refresh", "Wake-on-LAN", "-",
                                             "Copy IP Address", "-", "Remove from List"}));
        EXPECT_FALSE(action(menu, "Wake-on-LAN")->isEnabled());
    }
    {
        DeviceContextMenu menu(model(), {stale});
        EXPECT_EQ(titles(menu).front(), "0 selected device");
        EXPECT_FALSE(menu.actions().front()->isEnabled());
    }
    {
        DeviceContextMenu menu(model(), {idOf(50), idOf(70)});
        EXPECT_EQ(titles(menu),
                  (QStringList{"2 selected devices", "-", "Scan Ports…", "Refresh", "Wake-on-LAN",
                               "-", "Copy IP Addresses", "-", "Remove from List"}));
        EXPECT_FALSE(action(menu, "Wake-on-LAN")->isEnabled());
        action(menu, "Copy IP Addresses")->trigger();
        EXPECT_EQ(desktop.clipboard->texts, std::vector<std::string>{"192.168.1.50\n192.168.1.70"});
    }
    {
        LanguageGuard french(AppLanguage::fr);
        DeviceContextMenu menu(model(), {idOf(1), idOf(10), idOf(70)});
        EXPECT_EQ(titles(menu).front(), "3 appareils sélectionnés");
        EXPECT_TRUE(action(menu, "Wake-on-LAN")->isEnabled());
    }
}

TEST_F(DeviceListTest, WhileScanningPortsAndRefreshAreDisabled) {
    startRun();
    feed({HostEvent{aliveHost("10.0.0.5")}});
    DeviceContextMenu running(model(), {controller().hosts().all().front().id});
    EXPECT_FALSE(action(running, "Scan Ports…")->isEnabled());
    EXPECT_FALSE(action(running, "Refresh")->isEnabled());
    EXPECT_TRUE(action(running, "Copy IP Address")->isEnabled());
    EXPECT_TRUE(action(running, "Device Inspector")->isEnabled());
    endRun();
}

TEST_F(DeviceListTest, EmptyViewExplainsAndClears) {
    DeviceEmptyView& empty = list().emptyView();
    controller().list().setSearchQuery("~~");
    EXPECT_TRUE(list().showsEmptyView());
    EXPECT_EQ(empty.message(), QStringLiteral("No matching devices"));
    EXPECT_TRUE(empty.clearSearchButton().isVisibleTo(&list()));
    EXPECT_FALSE(empty.clearFiltersButton().isVisibleTo(&list()));

    controller().list().setFilterHasLabel(true);
    controller().list().setFilterHasVendor(true);
    EXPECT_EQ(empty.clearFiltersButton().title(),
              QStringLiteral("Clear filters (Named, Known vendor)"));
    QTest::mouseClick(&empty.clearSearchButton(), Qt::LeftButton);
    EXPECT_EQ(controller().list().searchQuery(), "");
    EXPECT_FALSE(empty.clearSearchButton().isVisibleTo(&list()));
    QTest::mouseClick(&empty.clearFiltersButton(), Qt::LeftButton);
    EXPECT_FALSE(controller().list().hasActiveScopeFilters());
    EXPECT_FALSE(list().showsEmptyView());

    controller().deleteHosts([&] {
        std::set<Uuid> all;
        for (const Host& host : controller().hosts().all()) {
            all.insert(host.id);
        }
        return all;
    }());
    EXPECT_TRUE(list().showsEmptyView());
    EXPECT_EQ(empty.message(), QStringLiteral("No devices"));
    EXPECT_FALSE(empty.clearFiltersButton().isVisibleTo(&list()));
}

TEST_F(DeviceListTest, ALanguageSwitchRewritesTheTexts) {
    controller().list().setSearchQuery("zzz");
    model().setLanguage(AppLanguage::fr);
    EXPECT_EQ(list().emptyView().message(), QStringLiteral("Aucun appareil ne correspond"));
    EXPECT_EQ(list().emptyView().clearSearchButton().title(),
              QStringLiteral("Effacer la recherche"));
    model().setLanguage(AppLanguage::en);
    EXPECT_EQ(list().emptyView().message(), QStringLiteral("No matching devices"));
}

} // namespace
} // namespace quarry::testing
