#include "app/views/window/list_area.h"

#include "window_fixture.h"

#include "app/views/chrome/search_field.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/device_table/device_table_model.h"

#include <QLineEdit>
#include <QTest>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <fstream>

namespace quarry {
namespace {

using testing::WindowTest;

class ListAreaDropTest : public WindowTest {
protected:
    std::filesystem::path file(const std::string& name, const std::string& contents) {
        const auto path = std::filesystem::path(folder.path().toStdString()) / name;
        std::ofstream(path) << contents;
        return path;
    }

    // Drags `data` over the list area and drops it there; returns whether each step was taken.
    std::pair<bool, bool> dragAndDrop(QMimeData& data) {
        auto& area = listArea();
        const QPoint centre = area.rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &enter);
        const bool entered = enter.isAccepted();
        highlightedWhileOver = area.isDropTargeted();
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &drop);
        processEvents();
        return {entered, drop.isAccepted()};
    }

    std::pair<bool, bool> dropFiles(const std::vector<std::filesystem::path>& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const auto& f : files) {
            urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
        }
        data.setUrls(urls);
        const auto taken = dragAndDrop(data);
        waitForOpen();
        return taken;
    }

    QTemporaryDir folder;
    bool highlightedWhileOver = false;
};

TEST_F(ListAreaDropTest, SavedScansOpenWhateverTheCaseOfTheirExtension) {
    window().resize(1340, 780);
    for (const auto* name : {"old.JSON", "scan.QuarryDoc"}) {
        model().presentation().setAlert(std::nullopt);
        const auto [entered, dropped] = dropFiles({file(name, "not a saved scan")});
        EXPECT_TRUE(entered && dropped);
        waitForOpen();
        ASSERT_TRUE(model().presentation().alert()) << name;
        EXPECT_EQ(model().presentation().alert()->title, "Could not open file") << name;
    }
    EXPECT_TRUE(highlightedWhileOver);
    EXPECT_FALSE(listArea().isDropTargeted());
}

TEST_F(ListAreaDropTest, OtherFilesAreImportedAsTargetLists) {
    struct Case {
        const char* name;
        const char* contents;
        const char* flash;
    };
    for (const auto& c : {Case{"three.txt", "10.0.0.1\n10.0.0.2\n10.0.0.3\n", "3 targets imported"},
                          Case{"one.csv", "10.0.0.9\n", "1 target imported"}}) {
        const auto [entered, dropped] = dropFiles({file(c.name, c.contents)});
        EXPECT_TRUE(entered && dropped);
        EXPECT_EQ(model().status().statusFlash(), std::optional<std::string>(c.flash));
        EXPECT_FALSE(model().presentation().alert());
        ASSERT_TRUE(controller().settings().importedTargets());
        EXPECT_EQ(controller().settings().importedTargets()->url.filename(), c.name);
    }
    LanguageGuard french(AppLanguage::fr);
    dropFiles({file("fr.txt", "10.0.0.1\n10.0.0.2\n")});
    EXPECT_EQ(model().status().statusFlash(), std::optional<std::string>("2 cibles importées"));
    dropFiles({file("un.txt", "10.0.0.1\n")});
    EXPECT_EQ(model().status().statusFlash(), std::optional<std::string>("1 cible importée"));
}

// A dropped list is reported as one chosen in the dialog: skipped lines are an alert.
TEST_F(ListAreaDropTest, APartialListEndsInThePartialImportAlert) {
    dropFiles({file("three.txt", "10.0.0.1\n10.0.0.2\nnonsense\n10.0.0.3\n999.1.1.1\n")});
    ASSERT_TRUE(model().presentation().alert());
    EXPECT_EQ(model().presentation().alert()->title, "Partial import");
    EXPECT_EQ(model().presentation().alert()->message,
              "3 targets read. 2 unreadable lines skipped.");
    ASSERT_TRUE(controller().settings().importedTargets());
    EXPECT_EQ(controller().settings().importedTargets()->targets.size(), 3u);
}

TEST_F(ListAreaDropTest, AnEmptyTargetListEndsInTheImportAlert) {
    dropFiles({file("empty.txt", "")});
    ASSERT_TRUE(model().presentation().alert());
    EXPECT_EQ(model().presentation().alert()->title, "Could not import file");
    EXPECT_FALSE(model().presentation().alert()->message.empty());
    EXPECT_FALSE(controller().settings().importedTargets());
}

TEST_F(ListAreaDropTest, SeveralFilesAreHandledInOrder) {
    dropFiles({file("first.txt", "10.0.0.1\n"), file("second.txt", "10.0.0.2\n10.0.0.3\n")});
    ASSERT_TRUE(controller().settings().importedTargets());
    EXPECT_EQ(controller().settings().importedTargets()->url.filename(), "second.txt");
}

TEST_F(ListAreaDropTest, TextIsRefused) {
    QMimeData text;
    text.setText("10.0.0.1");
    const auto [entered, dropped] = dragAndDrop(text);
    EXPECT_FALSE(entered);
    EXPECT_FALSE(dropped);
    EXPECT_FALSE(highlightedWhileOver);
    EXPECT_FALSE(controller().settings().importedTargets());
}

TEST_F(ListAreaDropTest, TheWelcomeViewStaysOnlyWhileThereIsNothingToList) {
    EXPECT_TRUE(welcomeShown());
    startRun("10.0.0.1-10.0.0.3");
    EXPECT_TRUE(welcomeShown());
    feed({HostEvent{aliveHost("10.0.0.2")}});
    EXPECT_FALSE(welcomeShown());
    // A search that matches nothing keeps the (empty) list.
    controller().list().setSearchQuery("nothing matches this");
    EXPECT_FALSE(welcomeShown());
}

class ListAreaFocusTest : public WindowTest {
protected:
    void SetUp() override {
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    DeviceListView& rows() { return static_cast<DeviceList&>(listArea().deviceList()).listView(); }
    QPoint rowPoint(int row) {
        const QRect rect = rows().visualRect(rows().model()->index(row, 0));
        return QPoint(rect.right() - 40, rect.center().y());
    }
};

// The keys stay where the user was typing: a later Escape acts there, not on the selection.
TEST_F(ListAreaFocusTest, ASecondaryClickLeavesTheFocusAndTheSelection) {
    const auto ids = threeHosts();
    controller().hosts().setSelection({ids[0]});
    QLineEdit* search = window().findChild<TopBar*>()->searchField()->edit();
    search->setFocus();
    ASSERT_TRUE(search->hasFocus());

    QTest::mouseClick(rows().viewport(), Qt::RightButton, {}, rowPoint(2));
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(controller().hosts().selectedIds(), std::set<Uuid>{ids[0]});

    QTest::mouseClick(rows().viewport(), Qt::LeftButton, {}, rowPoint(2));
    EXPECT_TRUE(rows().hasFocus());
}

TEST_F(ListAreaFocusTest, TheAnchorIsDroppedWhileTheWelcomeViewStandsInForTheTable) {
    startRun("10.0.0.1-10.0.0.3");
    for (const char* ip : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
        Host dead = aliveHost(ip);
        dead.status = Host::Status::dead;
        feed({HostEvent{dead}});
    }
    endRun();
    model().scan().list().chooseShowDeadHosts(true);
    ASSERT_FALSE(welcomeShown());
    QTest::mouseClick(rows().viewport(), Qt::LeftButton, {}, rowPoint(0));
    ASSERT_TRUE(rows().anchor());

    model().scan().list().chooseShowDeadHosts(false);
    ASSERT_TRUE(welcomeShown());
    model().scan().list().chooseShowDeadHosts(true);
    ASSERT_FALSE(welcomeShown());
    EXPECT_FALSE(rows().anchor());
    // Shift-click without an anchor acts as a plain click.
    QTest::mouseClick(rows().viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(2));
    EXPECT_EQ(controller().hosts().selection().size(), 1u);
}

class ListAreaTest : public WindowTest {};

// The welcome view is decided from what the list shows: it must follow every change that can
// empty or fill the list, by the next frame.
TEST_F(ListAreaTest, TheWelcomeViewGivesWayWhileSomethingIsListed) {
    window();
    EXPECT_TRUE(welcomeShown());
    startRun("10.0.0.1-10.0.0.3");
    Host dead = aliveHost("10.0.0.1");
    dead.status = Host::Status::dead;
    feed({HostEvent{dead}});
    EXPECT_TRUE(welcomeShown()) << "a dead host alone";
    model().scan().list().chooseShowDeadHosts(true);
    EXPECT_FALSE(welcomeShown()) << "dead hosts listed";
    model().scan().list().chooseShowDeadHosts(false);
    EXPECT_TRUE(welcomeShown());
    feed({HostEvent{aliveHost("10.0.0.2")}});
    EXPECT_FALSE(welcomeShown()) << "one alive";
    controller().list().setSearchQuery("nothing matches");
    EXPECT_FALSE(welcomeShown()) << "the table explains an empty search";
    controller().list().setSearchQuery("");
    Host goneQuiet = aliveHost("10.0.0.2");
    goneQuiet.status = Host::Status::dead;
    feed({HostEvent{goneQuiet}});
    EXPECT_TRUE(welcomeShown()) << "nothing alive any more";
}

} // namespace
} // namespace quarry
