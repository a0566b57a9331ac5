// The table model follows the controller's shown list through inserts, removals, moves and data
// changes, never a reset; Qt's model tester checks every signal it sends.
#include <QAbstractItemModelTester>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>

#include "app/model/device/host_presenter.h"
#include "app/views/controls/outside_text.h"
#include "device_table_fixture.h"
#include "scripted_host_operations.h"

namespace quarry::testing {
namespace {

// The rows as a view knows them, one signal at a time, checked against the table's rows at
// each removal, insertion or change of layout.
class RowMirror {
public:
    explicit RowMirror(const DeviceTableModel& table) : m_table(table), m_ids(idsOf(table)) {
        QObject::connect(&table, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             m_ids.erase(m_ids.begin() + first, m_ids.begin() + last + 1);
                             check();
                         });
        QObject::connect(&table, &QAbstractItemModel::rowsInserted, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row) {
                                 m_ids.insert(m_ids.begin() + row, m_table.host(row).id);
                             }
                             check();
                         });
        QObject::connect(&table, &QAbstractItemModel::layoutChanged, &m_context,
                         [this] { m_ids = idsOf(m_table); });
    }

    int mismatches() const { return m_mismatches; }

private:
    static std::vector<Uuid> idsOf(const DeviceTableModel& table) {
        std::vector<Uuid> ids;
        for (int row = 0; row < table.rowCount(); ++row) {
            ids.push_back(table.host(row).id);
        }
        return ids;
    }
    void check() { m_mismatches += idsOf(m_table) != m_ids; }

    const DeviceTableModel& m_table;
    std::vector<Uuid> m_ids;
    int m_mismatches = 0;
    QObject m_context;
};

class DeviceTableModelTest : public DeviceTableTest {
protected:
    void SetUp() override {
        s_testerWarnings = 0;
        m_previousHandler = qInstallMessageHandler(&countTesterWarnings);
    }
    void TearDown() override {
        qInstallMessageHandler(m_previousHandler);
        DeviceTableTest::TearDown();
    }

    DeviceTableModel& testedRows() {
        if (!m_tester) {
            m_tester = std::make_unique<QAbstractItemModelTester>(
                &rows(), QAbstractItemModelTester::FailureReportingMode::Warning);
        }
        return rows();
    }

    std::vector<Uuid> expectedIds() {
        std::vector<Uuid> ids;
        for (const Host& host : controller().list().filteredHosts()) {
            ids.push_back(host.id);
        }
        return ids;
    }

    static Host hostAt(int n, int rtt = 5) {
        Host host =
            aliveHost("10.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1));
        host.rttMs = rtt;
        host.hostname = "host-" + std::to_string((n * 7919) % 1000);
        if (n % 3 == 0) {
            host.openPorts = {22};
        }
        return host;
    }

    static inline int s_testerWarnings = 0;
    // Refreshes wait for answers that never come.
    ScriptedHostOperations scripted;

private:
    HostOperations makeHostOperations() override {
        HostOperations operations = DeviceTableTest::makeHostOperations();
        operations.refresh = scripted.operations().refresh;
        return operations;
    }

    static void countTesterWarnings(QtMsgType type, const QMessageLogContext&,
                                    const QString& text) {
        if (type == QtWarningMsg && text.contains(QLatin1String("FAIL"))) {
            ++s_testerWarnings;
            ADD_FAILURE() << text.toStdString();
        }
    }

    QtMessageHandler m_previousHandler = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(DeviceTableModelTest, AScanInsertsAndUpdatesRowsWithoutAReset) {
    DeviceTableModel& table = testedRows();
    QSignalSpy resets(&table, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&table, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&table, &QAbstractItemModel::dataChanged);
    startRun();
    feed({HostEvent{hostAt(3)}});
    settleRows();
    feed({HostEvent{hostAt(1)}, HostEvent{hostAt(2)}});
    settleRows();
    EXPECT_EQ(shownIPs(), (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "10.0.0.4"}));
    EXPECT_EQ(inserts.count(), 2);
    EXPECT_EQ(resets.count(), 0);

    // An answer of a known address changes its row in place.
    inserts.clear();
    changes.clear();
    feed({HostEvent{hostAt(2, 80)}});
    settleRows();
    EXPECT_EQ(inserts.count(), 0);
    ASSERT_GE(changes.count(), 1);
    const auto topLeft = changes.last().at(0).value<QModelIndex>();
    EXPECT_EQ(topLeft.row(), 1);
    EXPECT_EQ(rows().host(1).rttMs, 80);
    endRun();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(s_testerWarnings, 0);
}

TEST_F(DeviceTableModelTest, AMovedRowKeepsItsPersistentIndex) {
    DeviceTableModel& table = testedRows();
    startRun();
    for (int n = 0; n < 6; ++n) {
        feed({HostEvent{hostAt(n, 10 + n)}});
    }
    settleRows();
    controller().list().toggleSort(SortKey::latency);
    const QPersistentModelIndex fourth(table.index(4, columnIndex(DeviceColumn::name)));
    const Uuid fourthId = table.host(4).id;
    // The fifth host answers again, faster than all.
    feed({HostEvent{hostAt(4, 1)}});
    settleRows();
    EXPECT_EQ(table.host(0).id, fourthId);
    EXPECT_EQ(fourth.row(), 0);
    EXPECT_EQ(fourth.column(), columnIndex(DeviceColumn::name));
    endRun();
    EXPECT_EQ(s_testerWarnings, 0);
}

TEST_F(DeviceTableModelTest, FiltersSortsSearchesAndRemovalsKeepTheRowsInStep) {
    DeviceTableModel& table = testedRows();
    QSignalSpy resets(&table, &QAbstractItemModel::modelReset);
    std::vector<Host> hosts;
    for (int n = 0; n < 600; ++n) {
        hosts.push_back(hostAt(n, (n * 37) % 100));
    }
    scanHosts(hosts);
    ASSERT_EQ(table.shownIds(), expectedIds());

    std::mt19937 random(7);
    const std::vector<std::function<void()>> steps{
        [&] {
            controller().list().setFilterHasOpenPorts(!controller().list().filter().hasOpenPorts);
        },
        [&] { controller().list().setSearchQuery(std::to_string(random() % 10)); },
        [&] { controller().list().setSearchQuery("host-1"); },
        [&] { controller().list().setSearchQuery({}); },
        [&] { controller().list().toggleSort(CaseList<SortKey>::values[random() % 6]); },
        [&] {
            std::set<Uuid> doomed;
            for (const Host& host : controller().hosts().all()) {
                if (random() % 20 == 0) {
                    doomed.insert(host.id);
                }
            }
            controller().deleteHosts(doomed);
        },
        [&] { controller().labels().set("zz label", controller().hosts().all()[random() % 100]); },
        [&] { controller().list().setFilterHasLabel(!controller().list().filter().hasLabel); },
    };
    for (int i = 0; i < 60; ++i) {
        steps[random() % steps.size()]();
        ASSERT_EQ(table.shownIds(), expectedIds()) << "after step " << i;
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(s_testerWarnings, 0);
}

// A deletion takes its rows out where they stand, one signal a run and nothing else; one made
// while a changed host waits to move ends, as well, as the table built afresh.
TEST_F(DeviceTableModelTest, ADeletionTakesOutItsRowsAloneEvenWithAChangeWaiting) {
    DeviceTableModel& table = testedRows();
    RowMirror mirror(table);
    std::vector<ScanEvent> events;
    for (int n = 0; n < 300; ++n) {
        events.emplace_back(std::in_place_type<HostEvent>, hostAt(n, n % 90 + 1));
    }
    startRun();
    feed(events);
    controller().list().toggleSort(SortKey::latency);
    settleRows();
    ASSERT_EQ(table.shownIds(), expectedIds());

    QSignalSpy removals(&table, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserts(&table, &QAbstractItemModel::rowsInserted);
    QSignalSpy layouts(&table, &QAbstractItemModel::layoutChanged);
    const int row = 120;
    controller().deleteHosts({table.shownIds()[row], table.shownIds()[row + 1]});
    ASSERT_EQ(table.shownIds(), expectedIds());
    ASSERT_EQ(removals.count(), 1);
    EXPECT_EQ(removals.first().at(1).toInt(), row);
    EXPECT_EQ(removals.first().at(2).toInt(), row + 1);
    EXPECT_EQ(inserts.count() + layouts.count(), 0);

    // A host of the run answers slower, so its row is to move, and another is deleted before
    // the table's next pass.
    Host slower = controller().hosts().all()[10];
    slower.rttMs = 500;
    feed({HostEvent{slower}});
    controller().deleteHosts({table.shownIds()[200]});
    EXPECT_EQ(table.shownIds(), expectedIds());
    endRun();
    settleRows();
    EXPECT_EQ(table.shownIds(), expectedIds());
    EXPECT_EQ(rows().host(rows().rowCount() - 1).ip, slower.ip);
    EXPECT_EQ(mirror.mismatches(), 0);
    EXPECT_EQ(s_testerWarnings, 0);
}

// Most rows removed at once give back the room they took; a large list replaced by another
// (an open over a scan) ends as the table built afresh.
TEST_F(DeviceTableModelTest, LargeRemovalsAndReplacementsKeepTheRowsInStep) {
    DeviceTableModel& table = testedRows();
    RowMirror mirror(table);
    std::vector<Host> hosts;
    for (int n = 0; n < 6'000; ++n) {
        hosts.push_back(hostAt(n));
    }
    controller().applySnapshot(SavedScan::make(hosts, {}, "10.0.0.0/16", {}));
    settleRows();
    ASSERT_EQ(table.shownIds(), expectedIds());

    std::set<Uuid> doomed;
    for (std::size_t i = 0; i < controller().hosts().all().size(); ++i) {
        if (i % 6 != 0) {
            doomed.insert(controller().hosts().all()[i].id);
        }
    }
    controller().deleteHosts(doomed);
    settleRows();
    ASSERT_EQ(table.shownIds(), expectedIds());
    EXPECT_LE(table.shownIds().capacity(), 2 * table.shownIds().size());

    hosts.resize(5'000);
    controller().applySnapshot(SavedScan::make(hosts, {}, "10.0.0.0/16", {}));
    settleRows();
    EXPECT_EQ(table.shownIds(), expectedIds());
    controller().applySnapshot(SavedScan::make({hosts.front()}, {}, "10.0.0.0/16", {}));
    settleRows();
    EXPECT_EQ(table.shownIds(), expectedIds());
    EXPECT_EQ(mirror.mismatches(), 0);
    EXPECT_EQ(s_testerWarnings, 0);
}

// A saved scan read with the list's rules brings the rows made with it: the rows before go and
// the document's come in, one signal each, as a table built afresh has them, and later changes
// follow them. When the rules changed while it was read, the rows are made here again.
TEST_F(DeviceTableModelTest, AnOpenedDocumentBringsItsRowsWhole) {
    struct Case {
        const char* name;
        int before; // hosts listed before the open
        int opened; // hosts in the document
        bool searchChangedMeanwhile;
    };
    const Case cases[] = {
        {"into an empty table", 0, 300, false},
        {"over a few rows", 30, 300, false},
        {"over many rows", 6'000, 300, false},
        {"an empty document", 30, 0, false},
        {"the search changed while it was read", 30, 300, true},
    };
    const auto hostsUpTo = [](int count) {
        std::vector<Host> hosts;
        for (int n = 0; n < count; ++n) {
            hosts.push_back(hostAt(n));
        }
        return hosts;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceTableModel& table = testedRows();
        const SortChoice order = controller().list().sortChoice();
        controller().list().setSearchQuery("host-1"); // hides most hosts
        controller().applySnapshot(SavedScan::make(hostsUpTo(c.before), {}, "10.0.0.0/16", {}));
        settleRows();
        ASSERT_EQ(table.shownIds(), expectedIds());
        const QPersistentModelIndex held(table.index(0, 0));

        const std::vector<Host> opened = hostsUpTo(c.opened);
        auto restored =
            SavedScan::restoredHostsWithKeys(opened, controller().list().shownListRules());
        if (c.searchChangedMeanwhile) {
            controller().list().setSearchQuery("host-2");
        }
        const RowMirror mirror(table);
        QSignalSpy removals(&table, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&table, &QAbstractItemModel::rowsInserted);
        QSignalSpy layouts(&table, &QAbstractItemModel::layoutChanged);
        const bool shownBefore = table.rowCount() > 0;
        controller().applySnapshot(SavedScan::make(opened, {}, "10.0.0.0/16", {}),
                                   std::move(restored), std::nullopt);

        EXPECT_EQ(table.shownIds(), expectedIds());
        EXPECT_EQ(table.shownIds(), DeviceTableModel(controller()).shownIds());
        EXPECT_EQ(removals.count(), shownBefore ? 1 : 0);
        EXPECT_EQ(inserts.count(), table.rowCount() > 0 ? 1 : 0);
        EXPECT_EQ(layouts.count(), 0);
        EXPECT_EQ(mirror.mismatches(), 0);
        EXPECT_FALSE(held.isValid());
        if (c.opened == 0) {
            EXPECT_EQ(table.shownIds().capacity(), 0u) << "the rows before kept their room";
        }
        if (table.rowCount() > 0) { // a host changed redraws its row
            const int middle = table.rowCount() / 2;
            QSignalSpy changes(&table, &QAbstractItemModel::dataChanged);
            controller().refreshHost(table.host(middle).id);
            settleRows();
            ASSERT_EQ(changes.count(), 1);
            EXPECT_LE(changes.first().at(0).value<QModelIndex>().row(), middle);
            EXPECT_GE(changes.first().at(1).value<QModelIndex>().row(), middle);
        }

        const std::vector<std::function<void()>> later{
            [&] {
                std::set<Uuid> doomed;
                for (std::size_t i = 0; i < controller().hosts().all().size(); i += 7) {
                    doomed.insert(controller().hosts().all()[i].id);
                }
                controller().deleteHosts(doomed);
            },
            [&] { controller().list().setSearchQuery("host-2"); },
            [&] { controller().list().toggleSort(SortKey::name); },
            [&] { controller().list().setSearchQuery({}); },
        };
        for (std::size_t step = 0; step < later.size(); ++step) {
            later[step]();
            settleRows();
            ASSERT_EQ(table.shownIds(), expectedIds()) << "after step " << step;
        }
        controller().list().setSortChoice(order);
        EXPECT_EQ(s_testerWarnings, 0);
    }
}

// Rows leaving and coming back in separate runs (here a search typed and cleared) end as the
// table built afresh, each run one removal or insertion up to a number of runs past which the
// rows change at once, and the rows held by the selection, the view's current row and
// persistent indexes follow their hosts.
TEST_F(DeviceTableModelTest, RowsMergedInRunsGiveTheTableBuiltAfresh) {
    struct Case {
        const char* name;
        std::string shownFirst; // one letter per host in display order: K shown before
        int runs;
        bool atOnce; // too many runs: one change of the count and one of the layout
    };
    const auto alternating = [](int runs) {
        std::string letters;
        for (int n = 0; n < runs; ++n) {
            letters += ".K";
        }
        return letters;
    };
    const Case cases[] = {
        {"nothing new", "KKKKKK", 0, false},
        {"all new into an empty table", "......", 1, false},
        {"interleaved runs", ".K..K.KK...K.K..", 6, false},
        {"at both ends", "...KKKK..", 2, false},
        {"at the start", "....KK", 1, false},
        {"at the end", "KK....", 1, false},
        {"a survivor between each run", alternating(30), 30, false},
        {"more runs than a signal each", alternating(70), 70, true},
    };
    const auto drawnAsAfresh = [&] {
        DeviceList drawnAfresh(model());
        drawnAfresh.resize(list().size());
        drawnAfresh.show();
        QApplication::processEvents();
        // Scrolled as far as the table whose current row went to the last kept host.
        drawnAfresh.listView().verticalScrollBar()->setValue(view().verticalScrollBar()->value());
        QApplication::processEvents();
        return view().viewport()->grab().toImage() ==
               drawnAfresh.listView().viewport()->grab().toImage();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceTableModel& table = testedRows();
        std::vector<Host> hosts;
        for (std::size_t n = 0; n < c.shownFirst.size(); ++n) {
            Host host = hostAt(static_cast<int>(n));
            host.hostname = (c.shownFirst[n] == 'K' ? "kept-" : "host-") + std::to_string(n);
            hosts.push_back(host);
        }
        scanHosts(hosts);
        controller().list().setSearchQuery({});
        settleRows();
        std::vector<std::pair<QPersistentModelIndex, Uuid>> heldBefore;
        std::set<Uuid> selectedBefore;
        for (int row = 0; row < table.rowCount(); ++row) {
            heldBefore.emplace_back(table.index(row, columnIndex(DeviceColumn::name)),
                                    table.host(row).id);
            if (c.shownFirst[static_cast<std::size_t>(row)] == 'K' && row % 2 == 0) {
                selectedBefore.insert(table.host(row).id);
            }
        }
        controller().hosts().setSelection(selectedBefore);
        const auto lastKept = c.shownFirst.find_last_of('K');
        if (lastKept != std::string::npos) {
            view().setCurrentIndex(table.index(static_cast<int>(lastKept), 0));
        }
        const RowMirror mirrorOnRemoval(table);
        QSignalSpy removals(&table, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layoutsOnRemoval(&table, &QAbstractItemModel::layoutChanged);

        controller().list().setSearchQuery("kept");
        settleRows();

        EXPECT_EQ(table.shownIds(), expectedIds());
        EXPECT_EQ(table.shownIds(), DeviceTableModel(controller()).shownIds());
        EXPECT_EQ(removals.count(), c.atOnce ? 1 : c.runs);
        EXPECT_EQ(mirrorOnRemoval.mismatches(), 0);
        EXPECT_EQ(layoutsOnRemoval.count(), c.atOnce ? 1 : 0);
        for (std::size_t n = 0; n < heldBefore.size(); ++n) {
            const auto& [index, id] = heldBefore[n];
            ASSERT_EQ(index.isValid(), c.shownFirst[n] == 'K');
            if (index.isValid()) {
                EXPECT_EQ(table.host(index.row()).id, id);
            }
        }
        EXPECT_EQ(controller().hosts().selectedIds(), selectedBefore);
        if (lastKept != std::string::npos) {
            EXPECT_EQ(table.host(view().currentIndex().row()).id, heldBefore[lastKept].second);
            EXPECT_TRUE(drawnAsAfresh());
        }

        std::vector<std::pair<QPersistentModelIndex, Uuid>> held;
        std::set<Uuid> selected;
        for (int row = 0; row < table.rowCount(); ++row) {
            held.emplace_back(table.index(row, columnIndex(DeviceColumn::name)),
                              table.host(row).id);
            if (row % 2 == 0) {
                selected.insert(table.host(row).id);
            }
        }
        controller().hosts().setSelection(selected);
        const std::optional<Uuid> current = table.rowCount() > 0
                                                ? std::optional(table.host(table.rowCount() - 1).id)
                                                : std::nullopt;
        if (current) {
            view().setCurrentIndex(table.index(table.rowCount() - 1, 0));
        }
        const RowMirror mirror(table);
        QSignalSpy inserts(&table, &QAbstractItemModel::rowsInserted);
        QSignalSpy layouts(&table, &QAbstractItemModel::layoutChanged);
        QSignalSpy resets(&table, &QAbstractItemModel::modelReset);

        controller().list().setSearchQuery({});
        settleRows();

        EXPECT_EQ(table.shownIds(), expectedIds());
        const DeviceTableModel afresh(controller());
        EXPECT_EQ(table.shownIds(), afresh.shownIds());
        EXPECT_EQ(table.rowCount(), static_cast<int>(c.shownFirst.size()));
        EXPECT_EQ(inserts.count(), c.atOnce ? 1 : c.runs);
        EXPECT_EQ(mirror.mismatches(), 0);
        EXPECT_EQ(layouts.count(), c.atOnce ? 1 : 0);
        EXPECT_EQ(resets.count(), 0);
        for (const auto& [index, id] : held) {
            ASSERT_TRUE(index.isValid());
            EXPECT_EQ(table.host(index.row()).id, id);
        }
        EXPECT_EQ(controller().hosts().selectedIds(), selected);
        if (current) {
            EXPECT_EQ(table.host(view().currentIndex().row()).id, *current);
        }
        EXPECT_TRUE(drawnAsAfresh());
        EXPECT_EQ(s_testerWarnings, 0);
    }
}

TEST_F(DeviceTableModelTest, ColumnsGiveTheShownTextsAndTitlesInTheLanguage) {
    Host host = hostAt(0, 3);
    host.vendorStatus = VendorStatus::notFound;
    scanHosts({host});
    controller().labels().set("Front desk", controller().hosts().all()[0]);
    const DeviceTableModel& model = rows();
    const auto text = [&](DeviceColumn column) {
        return model.data(model.index(0, columnIndex(column))).toString();
    };
    const std::pair<DeviceColumn, QString> expected[] = {
        {DeviceColumn::status, QStringLiteral("Responds to ping")},
        {DeviceColumn::ip, QStringLiteral("10.0.0.1")},
        {DeviceColumn::name, QStringLiteral("Front desk")},
        {DeviceColumn::vendor, QStringLiteral("Unknown vendor")},
        {DeviceColumn::mac, QStringLiteral("—")},
        {DeviceColumn::services, QStringLiteral("ssh")},
        {DeviceColumn::latency, QStringLiteral("3.0 ms")},
    };
    for (const auto& [column, shown] : expected) {
        EXPECT_EQ(text(column), shown) << columnTitle(column);
    }
    const int ip = columnIndex(DeviceColumn::ip);
    EXPECT_EQ(model.headerData(ip, Qt::Horizontal).toString(), QStringLiteral("IP Address"));
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(model.headerData(ip, Qt::Horizontal).toString(), QStringLiteral("Adresse IP"));
    EXPECT_EQ(text(DeviceColumn::latency), QStringLiteral("3,0 ms"));
}

TEST_F(DeviceTableModelTest, ARowHoldsLongTextsCutAndTheTypeOfTheWholeHost) {
    Host longer = hostAt(1);
    // A keyword past what is shown that the estimate still reads.
    longer.hostname = std::string(kShownCharacters + 100, 'h') + "-printer";
    const std::string huge(100 * kShownCharacters, 'x');
    longer.vendor = longer.model = longer.serviceTitle = huge;
    scanHosts({hostAt(0), longer});
    ASSERT_EQ(shownIPs(), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));

    EXPECT_EQ(rows().deviceRow(0).host, rows().host(0));

    const Host& whole = rows().host(1);
    const DeviceRow row = rows().deviceRow(1);
    EXPECT_EQ(row.host.hostname, shownUtf8(*longer.hostname));
    for (const auto& text : {row.host.vendor, row.host.model, row.host.serviceTitle}) {
        EXPECT_EQ(text, shownUtf8(huge));
    }
    EXPECT_EQ(row.host.ip, whole.ip);
    EXPECT_EQ(row.host.mac, whole.mac);
    EXPECT_EQ(row.title, shownUtf8(*longer.hostname));

    const auto estimate = HostPresenter::estimate(whole);
    ASSERT_TRUE(estimate.isKnown());
    EXPECT_EQ(row.type.symbol, estimate.symbol());
    EXPECT_EQ(row.type.help, estimate.help());
    EXPECT_TRUE(row.type.known);
    EXPECT_EQ(row.type.faded, estimate.isFaded());
}

} // namespace
} // namespace quarry::testing
