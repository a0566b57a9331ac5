#include "app/views/window/welcome_view.h"

#include "app/views/chrome/top_bar.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/line_limited_label.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/text_button.h"
#include "app/views/window/main_window.h"
#include "support/drawn_text.h"
#include "support/language_guard.h"
#include "support/layout_check.h"
#include "support/view_snapshot.h"
#include "window_fixture.h"

#include <QApplication>
#include <QTest>

#include <fstream>

namespace quarry {
namespace {

using testing::WindowTest;

class WelcomeViewTest : public WindowTest {
protected:
    // As the next frame shows it.
    WelcomeView& welcome() {
        DisplayRefresh::flushAll();
        return listArea().welcome();
    }
    std::string subtitle() { return WelcomeView::subtitle(controller()); }

    void importList(const std::string& contents) {
        const auto path = std::filesystem::path(folder.path().toStdString()) / "targets.txt";
        std::ofstream(path) << contents;
        ASSERT_TRUE(controller().loadImportedFile(path));
    }

    QTemporaryDir folder;
};

TEST_F(WelcomeViewTest, SubtitleExplainsTheSituation) {
    window();
    controller().settings().setRangeInput("");
    EXPECT_EQ(subtitle(), "Choose a network in the top bar, or enter an address range.");
    EXPECT_EQ(welcome().scanButton().title(), "Scan ");
    EXPECT_FALSE(welcome().scanButton().isEnabled());

    controller().settings().setRangeInput("  ");
    EXPECT_EQ(subtitle(), "Devices on    will appear here as they are discovered.");
    EXPECT_FALSE(welcome().scanButton().isEnabled());

    controller().settings().setRangeInput("192.168.1.0/24");
    EXPECT_EQ(welcome().subtitleText(),
              "Devices on 192.168.1.0/24 will appear here as they are discovered.");
    EXPECT_EQ(welcome().scanButton().title(), "Scan 192.168.1.0/24");
    EXPECT_TRUE(welcome().scanButton().isEnabled());
    EXPECT_EQ(welcome().titleText(), "Quarrymap");

    importList("10.0.0.1\n");
    EXPECT_EQ(subtitle(), "1 target from targets.txt");
    EXPECT_EQ(welcome().scanButton().title(), "Scan list");
    importList("10.0.0.1\n10.0.0.2\n10.0.0.3\n");
    EXPECT_EQ(subtitle(), "3 targets from targets.txt");

    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(subtitle(), "3 cibles depuis targets.txt");
}

TEST_F(WelcomeViewTest, ALongRangeIsCutWhereverItIsShown) {
    window();
    const std::string range(1 << 20, '1');
    controller().settings().setRangeInput(range);
    const std::string shown = shownUtf8(range);
    ASSERT_LT(shown.size(), 1000u);
    EXPECT_EQ(subtitle(), "Devices on " + shown + " will appear here as they are discovered.");
    EXPECT_EQ(WelcomeView::scanButtonTitle(controller()), "Scan " + shown);
    EXPECT_EQ(MainWindow::titleFor(controller()), QString::fromStdString("Quarrymap — " + shown));
}

TEST_F(WelcomeViewTest, FollowsTheRunFromStartToAnEmptyEnd) {
    window();
    startRun("10.0.0.1-10.0.0.254");
    EXPECT_EQ(welcome().titleText(), "Discovering Devices");
    EXPECT_FALSE(welcome().scanButton().isVisibleTo(&welcome()));
    feed({ProgressEvent{17, 254}});
    EXPECT_EQ(welcome().subtitleText(), "17 of 254 addresses probed");
    feed({PhaseEvent{ScanPhase::enrichment}});
    EXPECT_EQ(welcome().subtitleText(), QString::fromStdString(label(ScanPhase::enrichment)));
    feed({WarningEvent{ScanWarning::localNetworkDenied()}});
    endRun();
    EXPECT_EQ(welcome().titleText(), "Quarrymap");
    EXPECT_TRUE(welcome().scanButton().isVisibleTo(&welcome()));
    EXPECT_EQ(welcome().subtitleText(),
              "No device responded on 10.0.0.1-10.0.0.254. Try the Standard profile, or check "
              "that no firewall blocks the scan and that net.ipv4.ping_group_range includes "
              "your group.");
    EXPECT_TRUE(welcome().showsWarning());
    {
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(subtitle(), "Aucun appareil n'a répondu sur 10.0.0.1-10.0.0.254. Essayez le "
                              "profil Standard, ou vérifiez qu'aucun pare-feu ne bloque le scan "
                              "et que net.ipv4.ping_group_range inclut votre groupe.");
    }
    // After a finished run the sentence stays, even with a list imported afterwards.
    importList("10.0.0.1\n");
    EXPECT_EQ(welcome().subtitleText().left(22), "No device responded on");
}

// Behind the list it is not laid out again at each count of a run: it catches up when shown.
TEST_F(WelcomeViewTest, BehindTheListItWaitsAndCatchesUpWhenShown) {
    window().show();
    startRun("10.0.0.1-10.0.0.254");
    feed({ProgressEvent{10, 254}, HostEvent{aliveHost("10.0.0.1")}});
    ASSERT_FALSE(welcomeShown());
    const std::string behind = welcome().subtitleText().toStdString();
    for (const int scanned : {20, 40, 60}) {
        feed({ProgressEvent{scanned, 254}});
        processEvents();
        EXPECT_EQ(welcome().subtitleText().toStdString(), behind);
    }

    // The one host goes: the welcome view comes back with the count of the moment.
    controller().deleteHosts({controller().hosts().all().at(0).id});
    ASSERT_TRUE(welcomeShown());
    EXPECT_EQ(welcome().subtitleText(), "60 of 254 addresses probed");
}

TEST_F(WelcomeViewTest, OtherWarningsShowNoBox) {
    window();
    startRun("10.0.0.1-10.0.0.2");
    feed({WarningEvent{ScanWarning::icmpUnavailable()}});
    endRun();
    EXPECT_FALSE(welcome().showsWarning());
}

TEST_F(WelcomeViewTest, OffersScanOpenAndImport) {
    window().show();
    controller().settings().setRangeInput("10.0.0.5");
    QTest::mouseClick(&welcome().openButton(), Qt::LeftButton);
    ASSERT_EQ(desktop.dialogs->openRequests.size(), 1u);
    QTest::mouseClick(&welcome().importButton(), Qt::LeftButton);
    ASSERT_EQ(desktop.dialogs->openRequests.size(), 2u);
    EXPECT_NE(desktop.dialogs->openRequests[0].types, desktop.dialogs->openRequests[1].types);
    QTest::mouseClick(&welcome().scanButton(), Qt::LeftButton);
    ASSERT_EQ(scan.calls().size(), 1u);
    EXPECT_EQ(scan.calls()[0].addresses, std::vector<std::string>{"10.0.0.5"});
}

// The three buttons are Tab stops that show their ring, and Return presses the one reached.
TEST_F(WelcomeViewTest, TheButtonsAreTabStopsWithTheirRing) {
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::fr}) {
        testing::WindowScene t;
        LanguageGuard guard(language);
        t.controller().settings().setRangeInput("10.0.0.5");
        t.window().resize(MainWindow::defaultSize);
        t.window().show();
        t.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
        WelcomeView& view = t.listArea().welcome();
        std::vector<QWidget*> reached;
        for (int i = 0; i < 40 && reached.size() < 3; ++i) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
            processEvents();
            QWidget* focus = QApplication::focusWidget();
            if (focus && view.isAncestorOf(focus)) {
                EXPECT_TRUE(FocusRing::shownFor(focus)) << focus->objectName().toStdString();
                reached.push_back(focus);
            }
        }
        EXPECT_EQ(reached, (std::vector<QWidget*>{&view.scanButton(), &view.openButton(),
                                                  &view.importButton()}));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backtab);
        processEvents();
        ASSERT_EQ(QApplication::focusWidget(), &view.openButton());
        saveViewSnapshot(t.window(), QStringLiteral("welcome-open-ringed-%1")
                                         .arg(language == AppLanguage::fr ? "fr" : "en"));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        processEvents();
        EXPECT_EQ(t.desktop.dialogs->openRequests.size(), 1u) << "Return pressed Open";
    }
}

// Return on Scan starts the run and takes the button away: the keys stay with the run, the list
// once its rows come, and a Space meanwhile toggles nothing of the window.
TEST_F(WelcomeViewTest, ReturnOnScanLeavesTheKeysWithTheRun) {
    window().resize(MainWindow::defaultSize);
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    controller().settings().setRangeInput("10.0.0.1-10.0.0.3");
    TextButton& scanButton = welcome().scanButton();
    scanButton.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(scanButton.hasFocus());

    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    processEvents();
    ASSERT_EQ(scan.calls().size(), 1u);
    ASSERT_FALSE(scanButton.isVisibleTo(&window()));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused == &listArea() || listArea().isAncestorOf(focused))
        << focused->metaObject()->className();
    const bool sidebar = model().presentation().showSidebar();
    const bool inspector = model().presentation().showInspector();
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    processEvents();
    EXPECT_EQ(model().presentation().showSidebar(), sidebar);
    EXPECT_EQ(model().presentation().showInspector(), inspector);
    EXPECT_TRUE(controller().progress().state().isScanning());

    feed({HostEvent{aliveHost("10.0.0.1")}});
    processEvents();
    focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(listArea().deviceList().isAncestorOf(focused))
        << focused->metaObject()->className();
}

// The narrowest list area the window allows (sidebar and inspector shown): the buttons and the
// hints wrap, and a range longer than the view leaves the Scan button its symbol and ends its
// title in "…".
TEST_F(WelcomeViewTest, ALongRangeFitsTheNarrowestWindowInBothLanguages) {
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        testing::WindowScene scene;
        LanguageGuard guard(language);
        scene.startRun(
            "10.0.0.1-10.0.0.50, 192.168.100.0/24, 172.16.8.0/24, 10.20.30.0/24, 10.40.50.0/24");
        scene.feed({WarningEvent{ScanWarning::localNetworkDenied()}});
        scene.endRun();
        scene.showAtMinimumSize();
        auto& view = scene.listArea().welcome();
        const auto name =
            QStringLiteral("welcome_long_range_") +
            (language == AppLanguage::fr ? QStringLiteral("fr") : QStringLiteral("en"));
        saveViewSnapshot(view, name);
        ASSERT_EQ(view.titleText(), "Quarrymap") << "the run has ended";
        const QStringList faults = layoutFaults(view);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        const auto& button = view.scanButton();
        EXPECT_LT(button.width(), button.sizeHint().width()) << "the range is meant not to fit";
        EXPECT_GE(button.geometry().left(), 0);
        EXPECT_LE(button.geometry().right(), view.width());
    }
}

// What the user types never widens the window: a comma list with nowhere to break, typed into
// the range field of the empty window at its smallest size, wraps or ends in "…" wherever it is
// repeated (the sentence, the Scan button, the status line), and the window keeps its size and
// the least size it asks for, also once the range is shortened again.
TEST_F(WelcomeViewTest, ATypedLongRangeNeverWidensTheWindowInBothLanguages) {
    QStringList addresses;
    for (int last = 10; last < 40; ++last) {
        addresses << QStringLiteral("192.168.1.%1").arg(last);
    }
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        testing::WindowScene scene;
        LanguageGuard guard(language);
        const QString code =
            language == AppLanguage::fr ? QStringLiteral("fr") : QStringLiteral("en");
        scene.showAtMinimumSize();
        QApplication::setActiveWindow(&scene.window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&scene.window()));
        const QSize size = scene.window().size();
        const QSize least = scene.window().minimumSizeHint();
        auto* field = scene.window().findChild<TopBar*>()->rangeField();
        const auto type = [&](const QString& range) {
            field->setFocus(Qt::ShortcutFocusReason);
            field->selectAll();
            QTest::keyClicks(field, range);
            QTest::keyClick(field, Qt::Key_Tab);
            scene.processEvents();
        };
        type(addresses.join(QLatin1Char(',')));
        ASSERT_EQ(scene.controller().settings().rangeInput(),
                  addresses.join(QLatin1Char(',')).toStdString());
        saveViewSnapshot(scene.window(), QStringLiteral("window_typed_long_range_") + code);
        EXPECT_EQ(scene.window().size(), size)
            << code.toStdString() << ": " << scene.window().width() << " px wide";
        EXPECT_EQ(scene.window().minimumSizeHint(), least)
            << code.toStdString() << ": " << scene.window().minimumSizeHint().width() << " px";
        auto& view = scene.listArea().welcome();
        const QStringList faults = layoutFaults(view);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

        type(QStringLiteral("192.168.1.0/24"));
        EXPECT_EQ(scene.window().size(), size)
            << code.toStdString() << ": " << scene.window().width() << " px wide";
        EXPECT_EQ(scene.window().minimumSizeHint(), least)
            << code.toStdString() << ": " << scene.window().minimumSizeHint().width() << " px";
    }
}

// A range of one word far longer than the view, at the smallest and the default size: the
// sentence that repeats it ends in "…" on a line drawn whole, and the view has room for it.
TEST_F(WelcomeViewTest, ARangeOfOneLongWordEndsTheSentenceInAnEllipsis) {
    // Wide letters: the most lines the shown part of a range can take.
    const std::string word(2000, 'W');
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        for (const bool smallest : {true, false}) {
            testing::WindowScene scene;
            LanguageGuard guard(language);
            if (smallest) {
                scene.showAtMinimumSize();
            } else {
                scene.window().show();
                scene.window().resize(MainWindow::defaultSize);
            }
            scene.controller().settings().setRangeInput(word);
            scene.processEvents();
            auto& view = scene.listArea().welcome();
            const std::string what = std::string(language == AppLanguage::fr ? "fr" : "en") +
                                     (smallest ? " smallest" : " default");
            LineLimitedLabel* sentence = nullptr;
            for (auto* label : view.findChildren<LineLimitedLabel*>()) {
                if (label->fullText() == view.subtitleText()) {
                    sentence = label;
                }
            }
            ASSERT_TRUE(sentence) << what;
            const auto lines = drawnTexts(*sentence);
            ASSERT_FALSE(lines.empty()) << what;
            EXPECT_TRUE(lines.back().text.endsWith(QChar(0x2026))) << what;
            for (const DrawnText& line : lines) {
                EXPECT_GE(line.box.top(), -0.5) << what;
                EXPECT_LE(line.box.bottom(), sentence->height() + 0.5) << what;
            }
            const QStringList faults = layoutFaults(view);
            EXPECT_TRUE(faults.isEmpty()) << what << faults.join(u'\n').toStdString();
        }
    }
}

} // namespace
} // namespace quarry
