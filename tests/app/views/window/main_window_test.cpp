#include "app/views/window/main_window.h"

#include "app/model/device/host_presenter.h"
#include "app/model/hosts/saved_scan.h"
#include "app/model/stored/favourite_ranges.h"
#include "app/model/window/quit_after_preferences.h"
#include "app/views/chrome/search_field.h"
#include "app/views/chrome/status_bar.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/scan_progress_bar.h"
#include "app/views/controls/spinner.h"
#include "app/views/controls/text_button.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/inspector/inspector_detail_page.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "app/views/inspector/inspector_view.h"
#include "app/views/sheets/export_sheet.h"
#include "app/views/window/sheet_presenter.h"
#include "app/views/window/side_column.h"
#include "app/views/window/welcome_view.h"
#include "core/model/json_preferences_store.h"
#include "core/model/persisted_store.h"
#include "core/report/snapshot_io.h"
#include "support/layout_requests.h"
#include "support/view_snapshot.h"
#include "window_fixture.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace quarry {
namespace {

using testing::LayoutRequests;
using testing::WindowTest;

class MainWindowTest : public WindowTest {};

TEST_F(MainWindowTest, TitleCarriesTheSubtitle) {
    window();
    controller().settings().setRangeInput("");
    EXPECT_EQ(window().windowTitle(), "Quarrymap");
    controller().settings().setRangeInput("10.0.0.1-10.0.0.3");
    EXPECT_EQ(window().windowTitle(), "Quarrymap — 10.0.0.1-10.0.0.3");
    startRun("10.0.0.1-10.0.0.3");
    EXPECT_EQ(window().windowTitle(), "Quarrymap — ● 10.0.0.1-10.0.0.3");

    QTemporaryDir folder;
    const auto path = std::filesystem::path(folder.path().toStdString()) / "lab.txt";
    std::ofstream(path) << "10.0.0.1\n10.0.0.2\n";
    ASSERT_TRUE(controller().loadImportedFile(path));
    // Even while scanning.
    EXPECT_EQ(window().windowTitle(), "Quarrymap — lab.txt · 2 targets");
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(MainWindow::titleFor(controller()), "Quarrymap — lab.txt · 2 cibles");
}

TEST_F(MainWindowTest, TheLivePingStopsUnlessOneHostIsSelected) {
    window();
    const auto ids = threeHosts();
    controller().hosts().setSelection({ids[0]});
    model().monitor().start("10.0.0.1");
    controller().hosts().setSelection({ids[1]});
    EXPECT_TRUE(model().monitor().trackedIP()); // one host: the inspector's own business
    controller().hosts().setSelection({ids[0], ids[1]});
    EXPECT_FALSE(model().monitor().trackedIP());
    model().monitor().start("10.0.0.1");
    controller().hosts().setSelection({});
    EXPECT_FALSE(model().monitor().trackedIP());
}

// Escape does the focused field's own job first: the search field is cleared and left, an edit
// of a name is abandoned. An Escape that no field takes stops the files being read, wherever
// the focus is, and keeps its own meaning in the list when nothing is read.
TEST_F(MainWindowTest, EscapeStopsTheFilesBeingReadOnceNoFieldTakesIt) {
    QTemporaryDir folder;
    const auto file = std::filesystem::path(folder.path().toStdString()) / "base.quarrydoc";
    ScanSnapshot document;
    for (int i = 0; i < 20'000; ++i) {
        Host record;
        record.ip = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        document.hosts.push_back(record);
    }
    std::ofstream(file, std::ios::binary) << *SnapshotIO::encode(document);
    const auto ids = threeHosts();
    controller().labels().set("Routeur", *controller().hosts().find(ids[0]));
    model().presentation().setShowInspector(true);
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* list = &window().findChild<DeviceList*>()->listView();
    QLineEdit* search = window().findChild<TopBar*>()->searchField()->edit();
    CommitField* name = window().findChild<InspectorView*>()->detailPage()->labelEditor()->field();
    const auto escape = [] {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape); // where the focus is
        processEvents();
    };
    const auto reading = [this] {
        return model().documents().baseline().comparingFile() || model().documents().openingFile();
    };

    struct Case {
        const char* name;
        QWidget* focus;
        bool fieldTakesTheFirstEscape;
    };
    const Case cases[] = {
        {"the list", list, false},
        {"the search field", search, true},
        {"the name field", name, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller().hosts().setSelection({ids[0]});
        processEvents();
        c.focus->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(static_cast<QWidget*>(nullptr), c.focus == list ? "" : "Z");
        processEvents();
        model().documents().baseline().compare(file);
        model().documents().open(file);
        ASSERT_TRUE(reading());
        if (c.fieldTakesTheFirstEscape) {
            escape();
            EXPECT_TRUE(reading()) << "the field took the key";
            EXPECT_FALSE(c.focus->hasFocus());
            EXPECT_EQ(controller().list().searchQuery(), "");
            EXPECT_EQ(name->text(), "Routeur");
        }
        escape();
        EXPECT_FALSE(reading());
        EXPECT_EQ(model().status().statusFlash(), "Comparison with “base.quarrydoc” cancelled");
        EXPECT_EQ(controller().hosts().selection().size(), 1u) << "the key stopped the reads";
        waitForOpen();
        processEvents();
        EXPECT_FALSE(controller().comparison().baseline());
        EXPECT_EQ(controller().hosts().all().size(), 3u);
        EXPECT_EQ(HostPresenter::storedLabel(*controller().hosts().find(ids[0]),
                                             controller().labels().table()),
                  "Routeur");
    }

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(controller().hosts().selection().empty()) << "nothing read: the list's Escape";
}

// Closing the window or quitting while a scan is being saved finishes the save first: the window
// stays until the file is written, then closes; a save that fails shows its alert and the window
// stays.
TEST_F(MainWindowTest, AQuitDuringASaveWaitsForTheFile) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    threeHosts();
    window().show();
    processEvents();
    const std::function<void()> quitAsked = [] {
        // What QCoreApplication::quit() sends: the application asks its windows to close.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    };
    const std::function<void()> closeAsked = [this] { window().close(); };

    // A folder takes the file's place once the save is under way: the write fails.
    for (const auto& ask : {quitAsked, closeAsked}) {
        const auto taken = root / "taken.quarrydoc";
        std::ofstream(taken) << "before";
        desktop.dialogs->answers.push_back(taken);
        model().documents().saver().saveSnapshotPanel();
        std::filesystem::remove(taken);
        std::filesystem::create_directory(taken);
        ask();
        EXPECT_TRUE(window().isVisible()) << "closed before the save landed";
        waitForOpen();
        processEvents();
        EXPECT_TRUE(window().isVisible()) << "closed after a failed save";
        ASSERT_TRUE(model().presentation().alert());
        EXPECT_EQ(model().presentation().alert()->title, "Could not save file");
        model().presentation().setAlert(std::nullopt);
        std::filesystem::remove(taken);
    }

    const auto file = root / "scan.quarrydoc";
    desktop.dialogs->answers.push_back(file);
    model().documents().saver().saveSnapshotPanel();
    quitAsked();
    EXPECT_TRUE(window().isVisible()) << "closed before the save landed";
    EXPECT_EQ(model().status().statusMessage(),
              "Finishing saving “scan.quarrydoc” before quitting…");
    waitForOpen();
    processEvents();
    EXPECT_FALSE(window().isVisible()) << "the window closes once the file is saved";
    EXPECT_TRUE(SavedScan::read(file));
}

// Ctrl+Q pressed in the export sheet while its export is being made quits once the export is
// done, as a quit during a save does: the window stays meanwhile, its status line saying so,
// and closes once the file is written or the text copied.
TEST_F(MainWindowTest, CtrlQDuringAnExportQuitsOnceItIsDone) {
    QTemporaryDir folder;
    const auto file = std::filesystem::path(folder.path().toStdString()) / "hosts.csv";
    threeHosts();
    // Outside the application's own loop QCoreApplication::quit() does nothing; in it, it asks
    // the application's windows to close, as this does.
    QObject::connect(&command(Command::quit), &QAction::triggered, &window(), [] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    });
    struct Case {
        const char* name;
        const char* picture;
        std::function<void(ExportSheet&)> start;
        std::string waiting;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"to a file", "file",
         [&](ExportSheet& sheet) {
             desktop.dialogs->answers.push_back(file);
             sheet.saveButton()->click();
         },
         "Finishing the export to “hosts.csv” before quitting…",
         [&] { return std::filesystem::exists(file); }},
        {"to the clipboard", "clipboard", [](ExportSheet& sheet) { sheet.copyButton()->click(); },
         "Finishing the export for the clipboard before quitting…",
         [&] { return desktop.clipboard->texts.size() == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timers->advance(StatusLine::flashDuration); // the case before flashed its outcome
        window().show();
        processEvents();
        model().presentation().setPresented(Presentation::exportSheet, true);
        processEvents();
        QDialog* dialog = window().sheets().currentSheet();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* sheet = qobject_cast<ExportSheet*>(window().sheets().currentContent());
        ASSERT_TRUE(sheet);
        c.start(*sheet);
        ASSERT_TRUE(model().documents().exporter().isExporting());
        // At the focused control, with no events run: the export cannot land meanwhile.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && focus->window() == dialog);
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(window().isVisible()) << "closed before the export was done";
        EXPECT_EQ(model().status().statusMessage(), c.waiting);
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            LanguageGuard shown(language);
            model().status().reword();
            DisplayRefresh::flushAll();
            // Laid out anew, without landing the export.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            saveViewSnapshot(*window().findChild<StatusBar*>(),
                             QString::fromStdString(std::string("statusbar-quit-waits-") +
                                                    c.picture + "-" +
                                                    std::string(rawValue(language))));
        }
        waitForOpen();
        processEvents();
        EXPECT_TRUE(c.done());
        EXPECT_FALSE(window().isVisible()) << "the window closes once the export is done";
    }
}

// Closing the window or quitting while a change of the preferences waits for their lock, which
// another program holds, waits for it as for a save: the line says why, and the window closes
// once the change is written. A quit asked again while it waits quits without it.
TEST_F(MainWindowTest, AQuitWaitsForThePreferencesWhileAnotherProgramHoldsTheirLock) {
    QTemporaryDir folder;
    const std::filesystem::path file =
        std::filesystem::path(folder.path().toStdString()) / "preferences.json";
    auto written = std::make_shared<JsonPreferencesStore>(file);
    written->writeInBackground(std::chrono::milliseconds(50));
    store = written;
    const auto stored = [&](const std::string& range) {
        return FavouriteRanges::contains(PersistedStore::loadRanges(JsonPreferencesStore(file)),
                                         range);
    };
    const auto waitUntil = [](const std::function<bool()>& condition) {
        QDeadlineTimer deadline(std::chrono::seconds(20));
        while (!condition() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return condition();
    };
    const auto quitAsked = [] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    };
    const std::string lockHeld = "Preferences not saved yet: another program holds their lock. "
                                 "Quit again to leave without them.";

    for (const bool quitAgain : {false, true}) {
        SCOPED_TRACE(quitAgain ? "quit again" : "lock released");
        window().show();
        processEvents();
        const std::string range = quitAgain ? "10.2.0.0/16" : "10.1.0.0/16";
        const int other =
            ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        controller().settings().setRangeInput(range);
        controller().favourites().toggle(range);
        quitAsked();
        EXPECT_TRUE(window().isVisible()) << "closed before the preferences were written";
        EXPECT_TRUE(waitUntil([&] { return model().status().statusMessage() == lockHeld; }))
            << model().status().statusMessage();
        if (quitAgain) {
            // Closed rather than quit: a quit that goes through ends every later event loop.
            window().close();
            EXPECT_FALSE(window().isVisible()) << "a second quit waits no more";
            EXPECT_TRUE(model().quitAfterPreferences().leftUnwritten());
            ::close(other);
            continue;
        }
        EXPECT_TRUE(window().isVisible());
        ::close(other);
        EXPECT_TRUE(waitUntil([&] { return !window().isVisible(); }))
            << "the window closes once the preferences are written";
        EXPECT_TRUE(stored(range));
        EXPECT_FALSE(model().quitAfterPreferences().leftUnwritten());
    }
}

// Delete in the list removes the selected hosts, as the Device menu's command does; the menu
// keeps showing its own key, and Delete in a field stays the field's.
TEST_F(MainWindowTest, DeleteInTheListRemovesTheSelectedHosts) {
    const auto ids = threeHosts();
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* list = &window().findChild<DeviceList*>()->listView();
    QLineEdit* search = window().findChild<TopBar*>()->searchField()->edit();
    EXPECT_EQ(command(Command::removeFromList).shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Backspace));

    controller().hosts().setSelection({ids[0], ids[2]});
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Delete);
    processEvents();
    EXPECT_EQ(controller().hosts().all().size(), 3u) << "the field's Delete";

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    processEvents();
    ASSERT_EQ(controller().hosts().all().size(), 1u);
    EXPECT_EQ(controller().hosts().all().front().id, ids[1]);
    EXPECT_EQ(model().status().statusFlash(), "2 devices removed from the list");

    QTest::keyClick(list, Qt::Key_Delete);
    processEvents();
    EXPECT_EQ(controller().hosts().all().size(), 1u) << "nothing selected";
}

TEST_F(MainWindowTest, SideColumnsSlideWithTheirFlags) {
    window().show();
    auto& sidebar = window().content().sidebar();
    EXPECT_EQ(sidebar.width(), ContentView::sidebarWidth + 1);
    model().presentation().setShowSidebar(false);
    EXPECT_TRUE(sidebar.isAnimating());
    QTRY_VERIFY(sidebar.isHidden());
    model().presentation().setShowInspector(false);
    QTRY_VERIFY(window().content().inspector().isHidden());
    model().presentation().setShowSidebar(true);
    QTRY_COMPARE(sidebar.width(), ContentView::sidebarWidth + 1);
}

TEST_F(MainWindowTest, ALanguageChangeRebuildsTheContent) {
    window();
    QPointer<ContentView> before = &window().content();
    model().setLanguage(AppLanguage::fr);
    processEvents();
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(window().content().listArea().welcome().scanButton().title().left(8), "Scanner ");
    model().setLanguage(AppLanguage::en);
    processEvents();
}

// The smallest window, menu bar included, is 960 × 560; at that size, with or without rows, a
// change of language rebuilds the content without growing the window, either way.
TEST_F(MainWindowTest, TheSmallestWindowKeepsItsSizeThroughLanguageChanges) {
    for (const bool withRows : {false, true}) {
        SCOPED_TRACE(withRows ? "with rows" : "empty");
        testing::WindowScene scene;
        if (withRows) {
            scene.threeHosts();
        }
        scene.showAtMinimumSize();
        EXPECT_EQ(scene.window().minimumSize(), MainWindow::smallestSize);
        ASSERT_EQ(scene.window().size(), MainWindow::smallestSize)
            << scene.window().width() << " x " << scene.window().height();
        for (const auto language : {AppLanguage::fr, AppLanguage::en, AppLanguage::fr}) {
            scene.model().setLanguage(language);
            scene.processEvents();
            EXPECT_EQ(scene.window().size(), MainWindow::smallestSize)
                << rawValue(language) << ": " << scene.window().width() << " x "
                << scene.window().height();
        }
        scene.model().setLanguage(AppLanguage::en);
    }
}

TEST_F(MainWindowTest, ARunsChangingStatusTextLaysOutOnlyTheStatusBar) {
    startRun("192.168.1.0/24");
    feed({HostEvent{aliveHost("192.168.1.1")}});
    window().show();
    processEvents();
    const PlainLabel& status = *window().findChild<StatusBar*>()->statusLabel();
    const PlainLabel& summary = *window().findChild<StatusBar*>()->summaryLabel();
    const QString statusBefore = status.text();
    const QString summaryBefore = summary.text();
    LayoutRequests windowRequests(window());
    LayoutRequests contentRequests(window().content());

    // Counts of every width, and the elapsed time in the summary.
    for (const int scanned : {1, 9, 10, 99, 100, 111, 180, 254}) {
        clock->advance(std::chrono::milliseconds(1100));
        feed({ProgressEvent{scanned, 254}});
        processEvents();
        EXPECT_EQ(status.width(), status.sizeHint().width()) << status.text().toStdString();
    }
    EXPECT_NE(status.text(), statusBefore);
    EXPECT_NE(summary.text(), summaryBefore);
    EXPECT_EQ(windowRequests.count, 0);
    EXPECT_EQ(contentRequests.count, 0);
}

// Pictures of the window for a person to look at, in both languages.
class MainWindowPictures : public WindowTest, public ::testing::WithParamInterface<AppLanguage> {
protected:
    static Host device(const std::string& ip, const char* name, const char* mac, const char* vendor,
                       double rtt, std::vector<int> ports,
                       Host::Discovery discovery = Host::Discovery::icmp) {
        auto host = aliveHost(ip);
        if (name) {
            host.hostname = name;
        }
        host.mac = mac;
        host.vendorStatus = VendorStatus::matched;
        host.vendor = vendor;
        host.rttMs = rtt;
        host.ttl = 64;
        host.openPorts = std::move(ports);
        host.discoveredBy = discovery;
        return host;
    }
};

TEST_P(MainWindowPictures, EmptyScanningAndWithResults) {
    LanguageGuard language(GetParam());
    const QString suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    window().resize(MainWindow::defaultSize);
    controller().settings().setRangeInput("192.168.1.0/24");
    const auto empty = saveViewSnapshot(window(), "main_window_empty_" + suffix);
    EXPECT_EQ(empty.size(), MainWindow::defaultSize);

    startRun("192.168.1.0/24");
    feed({ProgressEvent{96, 254}});
    saveViewSnapshot(window(), "main_window_discovering_" + suffix);
    feed({HostEvent{device("192.168.1.1", "router.home", "3c:a6:2f:10:22:01", "AVM GmbH", 1.2,
                           {53, 80, 443})},
          HostEvent{device("192.168.1.12", "studio-mac.local", "f0:18:98:4c:2a:7d", "Apple, Inc.",
                           3.8, {22, 445, 5900})},
          HostEvent{device("192.168.1.23", "office-printer", "9c:8e:99:3a:11:52", "Hewlett Packard",
                           7.5, {80, 631, 9100})},
          HostEvent{device("192.168.1.30", "nas", "00:11:32:aa:bb:cc", "Synology Incorporated", 0.9,
                           {22, 80, 445})},
          HostEvent{device("192.168.1.40", nullptr, "dc:a6:32:7b:90:14", "Raspberry Pi Trading Ltd",
                           12.4, {22}, Host::Discovery::arp)}});
    saveViewSnapshot(window(), "main_window_scanning_" + suffix);
    endRun();
    controller().hosts().setSelection({controller().hosts().all().at(1).id});
    processEvents();
    const auto results = saveViewSnapshot(window(), "main_window_results_" + suffix);
    EXPECT_EQ(results.size(), MainWindow::defaultSize);
}

// While a saved scan is read the window draws as before, with the progress line sweeping, the
// spinner turning and the status line naming the file.
TEST_P(MainWindowPictures, WhileASavedScanIsRead) {
    LanguageGuard language(GetParam());
    const QString suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    window().resize(MainWindow::defaultSize);
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("office.quarrydoc").toStdString();
    ScanSnapshot document;
    document.rangeInput = "192.168.1.0/24";
    for (int i = 0; i < 20'000; ++i) {
        Host record;
        record.ip = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        document.hosts.push_back(record);
    }
    std::ofstream(file, std::ios::binary) << *SnapshotIO::encode(document);
    window().show();
    processEvents();

    model().documents().open(file);
    // Only the chrome's next frame is drawn: the document's arrival stays queued.
    DisplayRefresh::flushAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(window().content().progressBar().isActive());
    EXPECT_TRUE(window().content().progressBar().isSweeping());
    auto* bar = window().findChild<StatusBar*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->spinner()->isVisibleTo(bar));
    saveViewSnapshot(window(), "main_window_opening_" + suffix);

    waitForOpen();
    processEvents();
    EXPECT_EQ(controller().hosts().all().size(), 20'000u);
    EXPECT_FALSE(window().content().progressBar().isActive());
    EXPECT_FALSE(bar->spinner()->isVisibleTo(bar));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowPictures,
                         ::testing::Values(AppLanguage::en, AppLanguage::fr));

} // namespace
} // namespace quarry
