#include "app/views/chrome/top_bar.h"

#include "chrome_fixture.h"

#include "../window/window_fixture.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/chrome/imported_targets_chip.h"
#include "app/views/chrome/network_menu_button.h"
#include "app/views/chrome/profile_picker.h"
#include "app/views/chrome/profile_segment.h"
#include "app/views/chrome/pulsing_dot.h"
#include "app/views/chrome/search_field.h"
#include "app/views/chrome/symbol_button.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/icon_button.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/text_button.h"
#include "app/views/theme_color.h"
#include "core/model/ipv4.h"
#include "core/report/snapshot_io.h"
#include "support/layout_check.h"
#include "support/view_snapshot.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <fstream>

namespace quarry {
namespace {

using testing::ChromeTest;

QStringList entryTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("---")
                                        : MenuMnemonics::plain(action->text()));
    }
    return texts;
}

class TopBarTest : public ChromeTest {
protected:
    TopBar& bar() {
        if (!m_bar) {
            m_bar = std::make_unique<TopBar>(model(), interfaceSource());
            m_bar->resize(1340, 44);
        }
        return *m_bar;
    }

    // A target list file in a temporary folder, imported through the controller.
    void importList(const std::string& name, const std::string& text) {
        const auto path = std::filesystem::path(m_folder.path().toStdString()) / name;
        std::ofstream(path) << text;
        ASSERT_TRUE(controller().loadImportedFile(path));
    }

    void commitRange(const QString& text) {
        CommitField* field = bar().rangeField();
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<TopBar> m_bar;
};

TEST_F(TopBarTest, RangeNetworkMenuAndFavouritesAgree) {
    controller().settings().setRangeInput("10.0.0.0/24");
    controller().favourites().toggle(controller().settings().rangeInput());
    controller().favourites().rename("10.0.0.0/24", std::string("Office"));
    controller().settings().setRangeInput(" 172.16.0.0/24 ");
    controller().favourites().toggle(controller().settings().rangeInput());

    struct Case {
        const char* what;
        std::function<void()> act;
        std::string range;
        bool imported;
        bool errorKept;
    };
    const std::vector<Case> cases{
        {"interface entry", [this] { bar().networkMenu()->actions().at(0)->trigger(); },
         "192.168.1.0/24", false, true},
        {"named favourite, stored text",
         [this] { actionNamed(bar().networkMenu(), "Office")->trigger(); }, "10.0.0.0/24", false,
         true},
        {"favourite without a name",
         [this] { actionNamed(bar().networkMenu(), "172.16.0.0/24")->trigger(); }, "172.16.0.0/24",
         false, true},
        {"range committed with Return", [this] { commitRange("  10.9.0.0/24\t"); }, "10.9.0.0/24",
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        importList("targets.csv", "10.0.0.7\n");
        controller().progress().setLastError(std::string("refused"));
        c.act();
        EXPECT_EQ(controller().settings().rangeInput(), c.range);
        EXPECT_EQ(controller().settings().importedTargets().has_value(), c.imported);
        EXPECT_EQ(controller().progress().lastError().has_value(), c.errorKept);
        EXPECT_TRUE(bar().rangeField()->isVisibleTo(&bar()));
        EXPECT_FALSE(bar().importedChip()->isVisibleTo(&bar()));
        EXPECT_EQ(bar().rangeField()->text().toStdString(), c.range);
        controller().stop();
        settle();
    }
}

TEST_F(TopBarTest, NetworkMenuListsInterfacesThenFavourites) {
    controller().settings().setRangeInput("10.0.0.0/24");
    controller().favourites().toggle(controller().settings().rangeInput());
    EXPECT_EQ(entryTexts(bar().networkMenu()),
              (QStringList{QStringLiteral("eth0 \u00B7 192.168.1.0/24  (192.168.1.23)"),
                           QStringLiteral("wg0 \u00B7 10.8.0.0/24  (10.8.0.2)"),
                           QStringLiteral("---"), QStringLiteral("10.0.0.0/24")}));

    interfaces.clear();
    controller().favourites().remove("10.0.0.0/24");
    QMenu* menu = bar().networkMenu();
    EXPECT_EQ(entryTexts(menu),
              (QStringList{QStringLiteral("No active network interface"), QStringLiteral("---")}));
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
}

TEST_F(TopBarTest, NetworkMenuShowsNamesWithAmpersandsAsWritten) {
    interfaces = {interface("br&0", "192.168.9.2", 24)};
    controller().settings().setRangeInput("10.0.0.0/24");
    controller().favourites().toggle(controller().settings().rangeInput());
    controller().favourites().rename("10.0.0.0/24", std::string("R&D lab"));
    QStringList shown;
    for (QAction* action : bar().networkMenu()->actions()) {
        shown << action->iconText();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("br&0 \u00B7 192.168.9.0/24  (192.168.9.2)"),
                                  QString(), QStringLiteral("R&D lab")}));
    QMenu* menu = bar().networkMenu();
    menu->adjustSize();
    saveViewSnapshot(*menu, QStringLiteral("network-menu-ampersands"));
}

TEST_F(TopBarTest, NetworkLabelNamesTheInterfaceOfTheTrimmedRange) {
    const std::vector<NetworkInterfaceInfo> list{
        interface("eth0", "192.168.1.23", 24),
        interface("tun0", "10.0.0.5", 24),
        interface("eth1", "10.0.0.9", 24),
    };
    struct Case {
        const char* range;
        NetworkMenuLabel label;
    };
    const std::vector<Case> cases{
        {"192.168.1.0/24", {"network", "eth0"}},
        {" \t10.0.0.0/24  ", {"lock.shield", "tun0"}},
        {"10.0.0.0/24\n", {"network", "Network"}},
        {"10.0.0.1", {"network", "Network"}},
        {"", {"network", "Network"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(networkMenuLabel(c.range, list), c.label) << c.range;
    }
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(networkMenuLabel("", {}).title, "Réseau");
}

TEST_F(TopBarTest, ImportedListReplacesTheFieldUntilCleared) {
    controller().settings().setRangeInput("192.168.1.0/24");
    importList("targets.csv", "10.0.0.1\n10.0.0.2\n10.0.0.3\n");
    EXPECT_FALSE(bar().rangeField()->isVisibleTo(&bar()));
    ASSERT_TRUE(bar().importedChip()->isVisibleTo(&bar()));
    EXPECT_EQ(bar().importedChip()->fileName(), "targets.csv");
    EXPECT_EQ(bar().importedChip()->countText(), "3");
    EXPECT_FALSE(bar().starButton()->isEnabled());
    // The label follows the range text behind the chip.
    EXPECT_EQ(bar().networkButton()->title(), "eth0");

    bar().importedChip()->clearButton()->click();
    EXPECT_FALSE(controller().settings().importedTargets());
    EXPECT_TRUE(bar().rangeField()->isVisibleTo(&bar()));
    EXPECT_EQ(bar().rangeField()->text(), "192.168.1.0/24");
    EXPECT_TRUE(bar().starButton()->isEnabled());
}

// A saved scan's range of megabytes, opened while the field holds the focus.
TEST_F(TopBarTest, AMegabyteRangeShowsItsStartAndStaysWhole) {
    bar().show();
    QApplication::setActiveWindow(&bar());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar()));
    CommitField* field = bar().rangeField();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    std::string range;
    while (range.size() < (1u << 20)) {
        range += "10.0.0.1, ";
    }
    controller().settings().setRangeInput(range);
    EXPECT_EQ(field->text(), shownText(range));
    field->clearFocus();
    // Compared whole, reported by size: a megabyte does not belong in a failure message.
    EXPECT_TRUE(controller().settings().rangeInput() == range)
        << controller().settings().rangeInput().size();
}

// A range typed while a saved scan is read wins: the read stops and says so, where the document
// would have landed with its own range under the typed text.
TEST_F(TopBarTest, TypingARangeStopsTheSavedScanBeingRead) {
    const auto file = std::filesystem::path(m_folder.path().toStdString()) / "office.quarrydoc";
    ScanSnapshot document;
    document.rangeInput = "10.0.0.0/16";
    for (int i = 0; i < 2'000; ++i) {
        Host host;
        host.ip = IPv4::string(0x0A000000u + static_cast<std::uint32_t>(i));
        document.hosts.push_back(std::move(host));
    }
    std::ofstream(file, std::ios::binary) << *SnapshotIO::encode(document);
    controller().settings().setRangeInput("192.168.1.0/24");
    bar().show();
    QApplication::setActiveWindow(&bar());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar()));
    CommitField* field = bar().rangeField();
    field->setFocus();

    model().documents().open(file);
    QTest::keyClick(field, Qt::Key_End);
    EXPECT_TRUE(model().documents().openingFile()) << "moving the cursor edits nothing";
    QTest::keyClicks(field, QStringLiteral(", 10.1.0.1"));
    EXPECT_FALSE(model().documents().openingFile());
    EXPECT_EQ(model().status().statusMessage(), "Opening “office.quarrydoc” cancelled");
    waitForReaders();
    QApplication::processEvents();
    settle();
    EXPECT_FALSE(controller().snapshotURL());
    EXPECT_EQ(controller().settings().rangeInput(), "192.168.1.0/24");
    EXPECT_EQ(field->text(), "192.168.1.0/24, 10.1.0.1");
}

TEST_F(TopBarTest, StarFollowsWhetherTheRangeIsAFavourite) {
    controller().settings().setRangeInput("192.168.1.0/24");
    EXPECT_EQ(bar().starButton()->symbol(), "star");
    bar().starButton()->click();
    ASSERT_EQ(controller().favourites().ranges().size(), 1u);
    EXPECT_EQ(bar().starButton()->symbol(), "star.fill");
    EXPECT_EQ(bar().starButton()->toolTip(), "Remove this network from favorites");

    // Another way to the same favourite, then away from it.
    controller().settings().setRangeInput("10.0.0.0/24");
    EXPECT_EQ(bar().starButton()->symbol(), "star");
    chooseFavourite(model(), controller().favourites().ranges().front());
    EXPECT_EQ(bar().starButton()->symbol(), "star.fill");

    // Spaces count as text: enabled, but nothing is saved.
    controller().settings().setRangeInput("   ");
    EXPECT_TRUE(bar().starButton()->isEnabled());
    bar().starButton()->click();
    EXPECT_EQ(controller().favourites().ranges().size(), 1u);
    controller().settings().setRangeInput("");
    EXPECT_FALSE(bar().starButton()->isEnabled());
}

TEST_F(TopBarTest, RunningScanLocksTheTargetControls) {
    controller().settings().setRangeInput("192.168.1.0/24");
    controller().hosts().setSelection({});
    EXPECT_TRUE(bar().scanButton()->isProminent());
    EXPECT_EQ(bar().scanButton()->toolTip(), "Discover devices (Ctrl+R)");

    startRun();
    ASSERT_TRUE(controller().progress().state().isScanning());
    EXPECT_FALSE(bar().networkButton()->isEnabled());
    EXPECT_FALSE(bar().rangeField()->isEnabled());
    EXPECT_FALSE(bar().importedChip()->clearButton()->isEnabled());
    EXPECT_FALSE(bar().profilePicker()->isEnabled());
    EXPECT_TRUE(bar().starButton()->isEnabled());
    EXPECT_TRUE(bar().searchField()->isEnabled());
    EXPECT_EQ(bar().scanButton()->title(), "Stop");
    EXPECT_TRUE(bar().scanButton()->isDestructive());
    EXPECT_TRUE(bar().scanButton()->isEnabled());
    EXPECT_EQ(bar().scanButton()->toolTip(), "Stop scan (Ctrl+.)");
    EXPECT_TRUE(bar().stopDot()->isVisibleTo(&bar()));
    QMenu* tools = bar().toolsMenu();
    EXPECT_FALSE(actionNamed(tools, "Import Target List…")->isEnabled());
    EXPECT_TRUE(actionNamed(tools, "Subnet Calculator…")->isEnabled());

    // Menu choices are ignored while the run goes on.
    bar().networkMenu()->actions().at(1)->trigger();
    EXPECT_EQ(controller().settings().rangeInput(), "10.0.0.1-10.0.0.20");

    bar().scanButton()->click();
    settle();
    EXPECT_FALSE(controller().progress().state().isScanning());
    EXPECT_TRUE(bar().networkButton()->isEnabled());
    EXPECT_EQ(bar().scanButton()->title(), "Scan");
    EXPECT_FALSE(bar().stopDot()->isVisibleTo(&bar()));
}

// Paints of each widget, seen by an event filter on the application.
class PaintCount : public QObject {
public:
    PaintCount() { QCoreApplication::instance()->installEventFilter(this); }
    int of(const QObject* widget) const { return m_paints.value(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++m_paints[watched];
        }
        return false;
    }

private:
    QHash<const QObject*, int> m_paints;
};

// The dot beating on the Stop button's corner repaints its own few pixels, not the bar and the
// button under them, and what it shows of them follows the button's look.
TEST_F(TopBarTest, ABeatRepaintsOnlyTheDot) {
    startRun();
    TopBar shown(model(), interfaceSource());
    shown.resize(1340, 44);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    settleWidgets();
    PulsingDot* dot = shown.stopDot();
    ASSERT_TRUE(dot->isVisible());
    // The dot's box on screen: its corner inside the button shows the button's fill, the
    // opposite one the bar.
    const auto corners = [&] {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(shown.winId()).toImage();
        const QRect box = dot->geometry();
        return std::pair{QColor(screen.pixel(box.bottomLeft())),
                         QColor(screen.pixel(box.topRight()))};
    };
    EXPECT_EQ(corners(), std::pair(toQColor(Theme::danger), toQColor(Theme::panel)));

    PaintCount paints;
    for (int beat = 0; beat < 3; ++beat) {
        dot->update();
        QApplication::processEvents();
    }
    EXPECT_GE(paints.of(dot), 3);
    EXPECT_EQ(paints.of(&shown), 0);
    EXPECT_EQ(paints.of(shown.scanButton()), 0);

    shown.scanButton()->setProminent(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return corners().first == toQColor(Theme::accent); }, 2000))
        << "the button's new fill shows under the dot";
    EXPECT_EQ(corners().second, toQColor(Theme::panel));
}

TEST_F(TopBarTest, ReturnStartsAScanOnlyWhenOneCanStart) {
    commitRange("   ");
    EXPECT_EQ(controller().settings().rangeInput(), "");
    EXPECT_TRUE(scan.calls().empty());
    EXPECT_FALSE(bar().scanButton()->isEnabled());

    commitRange("10.0.0.1-10.0.0.3");
    ASSERT_EQ(scan.calls().size(), 1u);
    EXPECT_EQ(scan.calls()[0].addresses.size(), 3u);
}

// What is typed is handed over only by Return or by leaving the field; a click on Scan or on the
// star hands it over first, so both answer for the typed range, not the last one handed over.
TEST_F(TopBarTest, ScanAndStarAnswerForTheTypedRange) {
    CommitField* field = bar().rangeField();
    ASSERT_FALSE(bar().scanButton()->isEnabled());
    ASSERT_FALSE(bar().starButton()->isEnabled());
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(bar().scanButton()->isEnabled()) << "spaces are no range";
    EXPECT_TRUE(bar().starButton()->isEnabled()) << "spaces count as text";
    QTest::keyClicks(field, QStringLiteral("10.0.0.1-10.0.0.3"));
    EXPECT_EQ(controller().settings().rangeInput(), "") << "typing hands nothing over";
    ASSERT_TRUE(bar().scanButton()->isEnabled());
    bar().scanButton()->click();
    settle();
    ASSERT_EQ(scan.calls().size(), 1u);
    EXPECT_EQ(scan.calls()[0].addresses.size(), 3u);
}

TEST_F(TopBarTest, StarShowsAndTogglesTheTypedRange) {
    controller().settings().setRangeInput("192.168.1.0/24");
    controller().favourites().toggle("10.0.0.0/24");
    CommitField* field = bar().rangeField();
    EXPECT_EQ(bar().starButton()->symbol(), "star");
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("10.0.0.0/24"));
    EXPECT_EQ(bar().starButton()->symbol(), "star.fill");
    bar().starButton()->click();
    EXPECT_FALSE(controller().favourites().contains("10.0.0.0/24"))
        << "the click did what it showed";
    EXPECT_EQ(controller().settings().rangeInput(), "10.0.0.0/24");
    EXPECT_EQ(bar().starButton()->symbol(), "star");
}

TEST_F(TopBarTest, ProfilePickerSetsTheDefaultProfile) {
    bar().profilePicker()->segment(ScanProfile::deep)->click();
    EXPECT_EQ(model().scan().settings().profile(), ScanProfile::deep);
    EXPECT_TRUE(bar().profilePicker()->segment(ScanProfile::deep)->isSelected());
    EXPECT_FALSE(bar().profilePicker()->segment(ScanProfile::standard)->isSelected());
}

TEST_F(TopBarTest, ToolsMenuFollowsSelectionAndFillsTheCalculatorOnce) {
    startRun("10.0.0.1-10.0.0.3");
    Host withMac = aliveHost("10.0.0.1");
    withMac.mac = "aa:bb:cc:dd:ee:ff";
    feed({HostEvent{withMac}, HostEvent{aliveHost("10.0.0.2")}, DoneEvent{}});
    endRun();
    QMenu* tools = bar().toolsMenu();
    EXPECT_FALSE(actionNamed(tools, "Scan Ports on Selection…")->isEnabled());
    EXPECT_FALSE(actionNamed(tools, "Wake-on-LAN on Selection")->isEnabled());

    controller().hosts().setSelection({controller().hosts().all()[1].id});
    tools = bar().toolsMenu();
    EXPECT_TRUE(actionNamed(tools, "Scan Ports on Selection…")->isEnabled());
    EXPECT_FALSE(actionNamed(tools, "Wake-on-LAN on Selection")->isEnabled());
    controller().hosts().setSelection(
        {controller().hosts().all()[0].id, controller().hosts().all()[1].id});
    tools = bar().toolsMenu();
    EXPECT_TRUE(actionNamed(tools, "Wake-on-LAN on Selection")->isEnabled());

    QMenu* rescan = actionNamed(tools, "Auto-Rescan")->menu();
    ASSERT_NE(rescan, nullptr);
    ASSERT_EQ(rescan->actions().size(), 5);
    EXPECT_TRUE(rescan->actions()[0]->isChecked());
    rescan->actions()[2]->trigger();
    EXPECT_EQ(model().scan().settings().rescanInterval(), RescanInterval::m1);

    controller().settings().setRangeInput("10.0.0.1, 10.0.0.2");
    actionNamed(bar().toolsMenu(), "Subnet Calculator…")->trigger();
    EXPECT_EQ(model().inputs().subnetInput(), "10.0.0.1, 10.0.0.2");
    EXPECT_TRUE(model().presentation().isPresented(Presentation::subnetCalculator));
    model().presentation().setPresented(Presentation::subnetCalculator, false);
    controller().settings().setRangeInput("192.168.1.0/24");
    actionNamed(bar().toolsMenu(), "Subnet Calculator…")->trigger();
    EXPECT_EQ(model().inputs().subnetInput(), "10.0.0.1, 10.0.0.2");
    model().presentation().setPresented(Presentation::subnetCalculator, false);
}

TEST_F(TopBarTest, SearchIsLiveEscapeClearsAndDropsFocus) {
    bar().show();
    QApplication::setActiveWindow(&bar());
    SearchField* search = bar().searchField();
    model().presentation().requestSearchFocus();
    ASSERT_TRUE(search->isFocused());
    QTest::keyClicks(search->edit(), "nas");
    EXPECT_EQ(controller().list().searchQuery(), "nas");
    EXPECT_TRUE(search->clearButton()->isVisibleTo(search));

    search->clearButton()->click();
    EXPECT_EQ(controller().list().searchQuery(), "");
    EXPECT_TRUE(search->isFocused());
    EXPECT_FALSE(search->clearButton()->isVisibleTo(search));

    QTest::keyClicks(search->edit(), "tv");
    QTest::keyClick(search->edit(), Qt::Key_Escape);
    EXPECT_EQ(controller().list().searchQuery(), "");
    EXPECT_FALSE(search->isFocused());

    controller().list().setSearchQuery("printer");
    EXPECT_EQ(search->text(), "printer");
}

TEST_F(TopBarTest, TogglesFlipTheirPanels) {
    bar().sidebarToggle()->click();
    EXPECT_FALSE(model().presentation().showSidebar());
    EXPECT_FALSE(bar().sidebarToggle()->isActive());
    bar().inspectorToggle()->click();
    EXPECT_FALSE(model().presentation().showInspector());
    EXPECT_FALSE(bar().inspectorToggle()->isActive());
}

// Tab reaches every control of the bar in its order, and each button shows that it holds the
// focus; the arrows move from button to button; Space or Return presses the one that has it,
// not the window's command of that key.
TEST_F(TopBarTest, TabReachesEveryButtonAndTheArrowsWalkTheBar) {
    controller().settings().setRangeInput("192.168.1.0/24");
    int windowCommands = 0;
    auto* command = new QAction(&bar());
    command->setShortcut(QKeySequence(Qt::Key_Return));
    QObject::connect(command, &QAction::triggered, [&windowCommands] { ++windowCommands; });
    bar().addAction(command);
    bar().show();
    QApplication::setActiveWindow(&bar());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar()));
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        settleWidgets();
    };
    ProfilePicker* picker = bar().profilePicker();

    const std::vector<QWidget*> stops{bar().sidebarToggle(),
                                      bar().networkButton(),
                                      bar().rangeField(),
                                      bar().starButton(),
                                      bar().scanButton(),
                                      picker->segment(ScanProfile::quick),
                                      picker->segment(ScanProfile::standard),
                                      picker->segment(ScanProfile::deep),
                                      bar().toolsButton(),
                                      bar().searchField()->edit(),
                                      bar().inspectorToggle()};
    // The window's activation may have put the focus on the first stop already, which a focus
    // change to itself would not tell: start from elsewhere.
    bar().rangeField()->setFocus(Qt::OtherFocusReason);
    bar().sidebarToggle()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (i > 0) {
            press(Qt::Key_Tab);
        }
        QWidget* stop = stops[i];
        EXPECT_EQ(QApplication::focusWidget(), stop) << "stop " << i;
        // A field marks its focus with its own border.
        if (!qobject_cast<QLineEdit*>(stop)) {
            EXPECT_TRUE(FocusRing::shownFor(stop)) << "stop " << i;
        }
    }

    bar().starButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), bar().scanButton());
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), picker->segment(ScanProfile::quick));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_TRUE(FocusRing::shownFor(picker->segment(ScanProfile::deep)));
    press(Qt::Key_Space);
    EXPECT_EQ(controller().settings().defaultProfile(), ScanProfile::deep);
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    EXPECT_EQ(controller().settings().defaultProfile(), ScanProfile::standard);
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Left);
    }
    ASSERT_EQ(QApplication::focusWidget(), bar().starButton());
    press(Qt::Key_Return);
    EXPECT_TRUE(controller().favourites().contains("192.168.1.0/24"));
    EXPECT_EQ(windowCommands, 0);
    EXPECT_TRUE(scan.calls().empty());
}

class TopBarPictures : public ChromeTest, public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(TopBarPictures, IdleImportedAndScanning) {
    LanguageGuard language(GetParam());
    const std::string code(rawValue(GetParam()));
    controller().settings().setRangeInput("192.168.1.0/24");
    controller().favourites().toggle(controller().settings().rangeInput());
    {
        TopBar idle(model(), interfaceSource());
        idle.resize(1340, 44);
        const QImage image = saveViewSnapshot(idle, QString::fromStdString("topbar-idle-" + code));
        EXPECT_EQ(image.size(), QSize(1340, 44));
        EXPECT_EQ(QColor(image.pixel(600, 4)), toQColor(Theme::panel));
        EXPECT_EQ(QColor(image.pixel(600, 43)), toQColor(Theme::separator));
        // The Scan button is filled with the accent colour.
        const QRect scanButton = idle.scanButton()->geometry();
        EXPECT_EQ(QColor(image.pixel(scanButton.left() + 3, scanButton.center().y())),
                  toQColor(Theme::accent));
        // The sidebar toggle is active.
        const QRect toggle = idle.sidebarToggle()->geometry();
        EXPECT_EQ(QColor(image.pixel(toggle.left() + 3, toggle.center().y())),
                  toQColor(Theme::accent));
    }
    QTemporaryDir folder;
    const auto list = std::filesystem::path(folder.path().toStdString()) / "office-printers.txt";
    std::ofstream(list) << "10.0.0.1\n10.0.0.2\n10.0.0.9\n";
    ASSERT_TRUE(controller().loadImportedFile(list));
    startRun();
    TopBar scanning(model(), interfaceSource());
    scanning.resize(1340, 44);
    const QImage image =
        saveViewSnapshot(scanning, QString::fromStdString("topbar-scanning-" + code));
    const QRect stop = scanning.scanButton()->geometry();
    EXPECT_EQ(QColor(image.pixel(stop.left() + 3, stop.center().y())), toQColor(Theme::danger));
}

INSTANTIATE_TEST_SUITE_P(Languages, TopBarPictures,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

// At the narrowest width the window allows, every control of the bar keeps its place and its
// text: the fields give way, nothing covers anything (the star once covered the range field's
// end, and in French the inspector toggle the search field).
TEST_P(TopBarPictures, NothingOverlapsAtTheWindowsMinimumWidth) {
    testing::WindowScene scene;
    LanguageGuard language(GetParam());
    const std::string code(rawValue(GetParam()));
    scene.controller().settings().setRangeInput("192.168.1.0/24");
    scene.controller().favourites().toggle(scene.controller().settings().rangeInput());
    scene.showAtMinimumSize();
    auto* bar = scene.window().findChild<TopBar*>();
    ASSERT_TRUE(bar);
    auto check = [&](const std::string& state) {
        saveViewSnapshot(*bar, QString::fromStdString("topbar-minimum-" + state + "-" + code));
        const QStringList faults = layoutFaults(*bar);
        EXPECT_TRUE(faults.isEmpty()) << state << " at " << bar->width() << " px:\n"
                                      << faults.join(QLatin1Char('\n')).toStdString();
    };
    check("idle");
    QTemporaryDir folder;
    const auto list = std::filesystem::path(folder.path().toStdString()) / "office-printers.txt";
    std::ofstream(list) << "10.0.0.1\n10.0.0.2\n10.0.0.9\n";
    ASSERT_TRUE(scene.controller().loadImportedFile(list));
    scene.startRun();
    scene.processEvents();
    check("scanning");
}

} // namespace
} // namespace quarry
