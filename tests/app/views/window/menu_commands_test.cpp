#include "app/views/window/menu_commands.h"

#include "app/views/controls/menu_mnemonics.h"
#include "app/views/sheets/shortcut_groups.h"
#include "window_fixture.h"

#include "app/views/chrome/search_field.h"
#include "app/views/chrome/sidebar_view.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/icon_button.h"
#include "app/views/controls/text_button.h"
#include "app/views/device_table/device_context_menu.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "core/report/snapshot_io.h"
#include "support/view_snapshot.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

namespace quarry {
namespace {

using testing::WindowScene;
using testing::WindowTest;
using Command = MenuCommands::Command;

class MenuCommandsTest : public WindowTest {};

TEST_F(MenuCommandsTest, EnabledStatesFollowTheModel) {
    struct Case {
        const char* name;
        std::function<void(WindowScene&)> setUp;
        std::map<Command, bool> enabled;
        bool connectEnabled;
    };
    const std::vector<Case> cases = {
        {"empty range, nothing listed",
         [](WindowScene& t) { t.controller().settings().setRangeInput(""); },
         {{Command::scan, false},
          {Command::stop, false},
          {Command::save, false},
          {Command::exportScan, false},
          {Command::importTargets, true},
          {Command::clearComparison, false},
          {Command::copyAddress, false},
          {Command::nameDevice, false},
          {Command::removeFromList, false}},
         false},
        {"hosts listed, none selected",
         [](WindowScene& t) { t.threeHosts(); },
         {{Command::scan, true},
          {Command::save, true},
          {Command::exportScan, true},
          {Command::copyAddress, false},
          {Command::refresh, false},
          {Command::scanPorts, false},
          {Command::wakeOnLAN, false},
          {Command::removeFromList, false}},
         false},
        {"one selected host without a MAC address",
         [](WindowScene& t) { t.controller().hosts().setSelection({t.threeHosts()[1]}); },
         {{Command::nameDevice, true},
          {Command::wakeOnLAN, false},
          {Command::refresh, true},
          {Command::scanPorts, true},
          {Command::copyAddress, true}},
         true},
        {"two selected, one with a MAC address",
         [](WindowScene& t) {
             const auto ids = t.threeHosts();
             t.controller().hosts().setSelection({ids[0], ids[1]});
         },
         {{Command::nameDevice, false},
          {Command::wakeOnLAN, true},
          {Command::refresh, true},
          {Command::removeFromList, true}},
         false},
        {"scanning with a selection",
         [](WindowScene& t) {
             t.startRun("10.0.0.1-10.0.0.3");
             auto host = t.aliveHost("10.0.0.1");
             host.mac = "AA:BB:CC:00:00:01";
             t.feed({HostEvent{host}});
             t.controller().hosts().setSelection({t.controller().hosts().all().at(0).id});
         },
         {{Command::scan, false},
          {Command::stop, true},
          {Command::importTargets, false},
          {Command::refresh, false},
          {Command::scanPorts, false},
          {Command::wakeOnLAN, true},
          {Command::removeFromList, true}},
         true},
        {"a comparison baseline",
         [](WindowScene& t) {
             t.threeHosts();
             t.controller().comparison().setBaseline(t.controller().makeSnapshot());
         },
         {{Command::clearComparison, true}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowScene fresh;
        fresh.window();
        c.setUp(fresh);
        for (const auto& [which, enabled] : c.enabled) {
            EXPECT_EQ(fresh.command(which).isEnabled(), enabled) << static_cast<int>(which);
        }
        EXPECT_EQ(fresh.window().commands().connectMenu().isEnabled(), c.connectEnabled);
    }
}

// Each change is read at once, with no turn of the event loop in between: a shortcut pressed
// right after it must find the command in the right state.
TEST_F(MenuCommandsTest, SelectionCommandsFollowEachChangeAtOnce) {
    window();
    startRun("10.0.0.1-10.0.0.3");
    feed({HostEvent{aliveHost("10.0.0.1")}, HostEvent{aliveHost("10.0.0.2")}});
    const Uuid first = controller().hosts().all().at(0).id;
    auto& wake = command(Command::wakeOnLAN);
    auto& name = command(Command::nameDevice);
    auto& remove = command(Command::removeFromList);

    controller().hosts().setSelection({first});
    EXPECT_TRUE(name.isEnabled());
    EXPECT_TRUE(remove.isEnabled());
    EXPECT_FALSE(wake.isEnabled()) << "no MAC address yet";

    auto withMac = aliveHost("10.0.0.1");
    withMac.mac = "AA:BB:CC:00:00:01";
    feed({HostEvent{withMac}});
    EXPECT_TRUE(wake.isEnabled()) << "the selected host's MAC arrived";

    controller().hosts().setSelection({first, controller().hosts().all().at(1).id});
    EXPECT_FALSE(name.isEnabled());
    EXPECT_TRUE(wake.isEnabled());

    controller().deleteHosts({first});
    EXPECT_FALSE(wake.isEnabled()) << "the host with the MAC is gone";
    EXPECT_TRUE(name.isEnabled()) << "one selected host is left";
    controller().hosts().setSelection({});
    EXPECT_FALSE(remove.isEnabled());
    EXPECT_FALSE(name.isEnabled());
}

TEST_F(MenuCommandsTest, CommandsReachTheirModelOperations) {
    struct Case {
        Command command;
        std::function<void(WindowScene&)> setUp;
        std::function<void(WindowScene&)> check;
    };
    using P = Presentation;
    const auto noSetUp = [](WindowScene&) {};
    using Kind = FileDialogs::Kind;
    // The kinds of the open dialogs shown, which decide the folder each starts in.
    const auto openedKinds = [](WindowScene& t) {
        std::vector<Kind> kinds;
        for (const auto& request : t.desktop.dialogs->openRequests) {
            kinds.push_back(request.kind);
        }
        return kinds;
    };
    const auto selectFirst = [](WindowScene& t) {
        t.controller().hosts().setSelection({t.threeHosts()[0]});
    };
    const std::vector<Case> cases = {
        {Command::scan, [](WindowScene& t) { t.controller().settings().setRangeInput("10.0.0.7"); },
         [](WindowScene& t) { EXPECT_EQ(t.scan.calls().size(), 1u); }},
        {Command::stop, [](WindowScene& t) { t.startRun(); },
         [](WindowScene& t) {
             EXPECT_EQ(t.controller().progress().state().kind, RunProgress::State::Kind::stopped);
         }},
        {Command::open, noSetUp,
         [openedKinds](WindowScene& t) {
             EXPECT_EQ(openedKinds(t), std::vector{Kind::savedScan});
         }},
        {Command::save, [](WindowScene& t) { t.threeHosts(); },
         [](WindowScene& t) {
             ASSERT_EQ(t.desktop.dialogs->saveRequests.size(), 1u);
             EXPECT_EQ(t.desktop.dialogs->saveRequests[0].kind, Kind::savedScan);
         }},
        {Command::compare, noSetUp,
         [openedKinds](WindowScene& t) {
             EXPECT_EQ(openedKinds(t), std::vector{Kind::savedScan});
         }},
        {Command::clearComparison,
         [](WindowScene& t) {
             t.threeHosts();
             t.controller().comparison().setBaseline(t.controller().makeSnapshot());
         },
         [](WindowScene& t) { EXPECT_FALSE(t.controller().comparison().baseline()); }},
        {Command::importTargets, noSetUp,
         [openedKinds](WindowScene& t) {
             EXPECT_EQ(openedKinds(t), std::vector{Kind::targetList});
         }},
        {Command::exportScan, [](WindowScene& t) { t.threeHosts(); },
         [](WindowScene& t) { EXPECT_TRUE(t.model().presentation().isPresented(P::exportSheet)); }},
        {Command::copyAddress, selectFirst,
         [](WindowScene& t) {
             EXPECT_EQ(t.desktop.clipboard->texts, std::vector<std::string>{"10.0.0.1"});
         }},
        {Command::selectAll,
         [](WindowScene& t) {
             t.threeHosts();
             t.controller().list().setSearchQuery("10.0.0.2");
         },
         [](WindowScene& t) {
             EXPECT_EQ(t.controller().hosts().selectedIds(),
                       std::set<Uuid>{t.controller().list().filteredHosts().at(0).id});
         }},
        {Command::find, noSetUp,
         [](WindowScene& t) { EXPECT_EQ(t.model().presentation().searchFocusRequest(), 1); }},
        {Command::nameDevice,
         [&](WindowScene& t) {
             selectFirst(t);
             t.model().presentation().setShowInspector(false);
         },
         [](WindowScene& t) {
             EXPECT_TRUE(t.model().presentation().showInspector());
             EXPECT_EQ(t.model().presentation().labelFocusRequest(), 1);
         }},
        {Command::scanPorts, selectFirst,
         [](WindowScene& t) { EXPECT_TRUE(t.model().presentation().isPresented(P::portScan)); }},
        {Command::wakeOnLAN,
         [](WindowScene& t) {
             const auto ids = t.threeHosts();
             t.controller().hosts().setSelection({ids[0], ids[1]});
         },
         [](WindowScene& t) {
             ASSERT_EQ(t.wakeCalls.size(), 1u);
             EXPECT_EQ(t.wakeCalls[0].size(), 1u);
         }},
        {Command::removeFromList, selectFirst,
         [](WindowScene& t) { EXPECT_EQ(t.controller().hosts().all().size(), 2u); }},
        {Command::toggleSidebar, noSetUp,
         [](WindowScene& t) {
             EXPECT_FALSE(t.model().presentation().showSidebar());
             EXPECT_EQ(t.store->boolean(WindowPresentation::sidebarSetting.key), false);
         }},
        {Command::toggleInspector, noSetUp,
         [](WindowScene& t) { EXPECT_FALSE(t.model().presentation().showInspector()); }},
        {Command::showUnresponsive, noSetUp,
         [](WindowScene& t) { EXPECT_TRUE(t.model().scan().list().showDeadHosts()); }},
        {Command::help, noSetUp,
         [](WindowScene& t) { EXPECT_TRUE(t.model().presentation().isPresented(P::help)); }},
        {Command::shortcuts, noSetUp,
         [](WindowScene& t) { EXPECT_TRUE(t.model().presentation().isPresented(P::shortcuts)); }},
        {Command::about, noSetUp,
         [](WindowScene& t) { EXPECT_TRUE(t.model().presentation().isPresented(P::about)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        WindowScene fresh;
        fresh.window();
        c.setUp(fresh);
        ASSERT_TRUE(fresh.command(c.command).isEnabled());
        fresh.command(c.command).trigger();
        processEvents();
        c.check(fresh);
    }
}

TEST_F(MenuCommandsTest, ConnectOpensTheInspectedHost) {
    window();
    controller().hosts().setSelection({threeHosts()[0]});
    window().commands().connectAction(HostActions::Connection::http).trigger();
    EXPECT_EQ(desktop.opener->opened, std::vector<std::string>{"http://10.0.0.1"});
}

TEST_F(MenuCommandsTest, ProfileCheckMarkAndShortcutsActOnTheShownWindow) {
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto& commands = window().commands();
    const auto shown = [&](ScanProfile profile) {
        return MenuMnemonics::plain(commands.profileAction(profile).text());
    };
    EXPECT_EQ(shown(ScanProfile::standard),
              QString::fromUtf8("✓ ") + QString::fromStdString(label(ScanProfile::standard)));

    QTest::keyClick(&window(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(model().scan().settings().profile(), ScanProfile::deep);
    EXPECT_EQ(shown(ScanProfile::deep),
              QString::fromUtf8("✓ ") + QString::fromStdString(label(ScanProfile::deep)));
    EXPECT_EQ(shown(ScanProfile::standard), QString::fromStdString(label(ScanProfile::standard)));

    // A disabled command ignores its key.
    controller().settings().setRangeInput("");
    QTest::keyClick(&window(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(scan.calls().empty());
    controller().settings().setRangeInput("10.0.0.1");
    QTest::keyClick(&window(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(scan.calls().size(), 1u);
    EXPECT_EQ(MenuMnemonics::plain(command(Command::scan).text()), "Scanning…");
}

// The window's text fields, by name: the range, the search and the inspector's label.
QLineEdit* textField(WindowScene& t, const std::string& name) {
    auto* bar = t.window().findChild<TopBar*>();
    if (name == "range") {
        return bar->rangeField();
    }
    if (name == "search") {
        return bar->searchField()->edit();
    }
    return t.window().findChild<InspectorLabelEditor*>()->field();
}

// Every menu key typed in a text field reaches its command, except the few the field needs to
// edit its own text (copy, select all, delete a word).
TEST_F(MenuCommandsTest, MenuKeysReachTheirCommandsFromEveryTextField) {
    struct Case {
        const char* keys;
        std::function<QAction&(MenuCommands&)> action;
        bool reachesCommand = true;
    };
    const auto command = [](Command which) {
        return [which](MenuCommands& c) -> QAction& { return c.action(which); };
    };
    const auto profile = [](ScanProfile which) {
        return [which](MenuCommands& c) -> QAction& { return c.profileAction(which); };
    };
    const std::vector<Case> cases = {
        {"Ctrl+R", command(Command::scan)},
        {"Ctrl+O", command(Command::open)},
        {"Ctrl+S", command(Command::save)},
        {"Ctrl+Shift+O", command(Command::compare)},
        {"Ctrl+I", command(Command::importTargets)},
        {"Ctrl+E", command(Command::exportScan)},
        {"Ctrl+F", command(Command::find)},
        {"Ctrl+,", command(Command::preferences)},
        {"Ctrl+Shift+R", command(Command::refresh)},
        {"Ctrl+P", command(Command::scanPorts)},
        {"Ctrl+Shift+W", command(Command::wakeOnLAN)},
        {"Ctrl+Alt+S", command(Command::toggleSidebar)},
        {"Ctrl+Alt+I", command(Command::toggleInspector)},
        {"Ctrl+Shift+D", command(Command::showUnresponsive)},
        {"Ctrl+1", profile(ScanProfile::quick)},
        {"Ctrl+3", profile(ScanProfile::deep)},
        {"Ctrl+?", command(Command::help)},
        {"F1", command(Command::help)},
        {"Ctrl+/", command(Command::shortcuts)},
        {"Ctrl+C", command(Command::copyAddress), false},
        {"Ctrl+A", command(Command::selectAll), false},
        {"Ctrl+Backspace", command(Command::removeFromList), false},
    };
    for (const std::string field : {"range", "search", "label"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(field + " field, " + c.keys);
            WindowScene t;
            t.window().show();
            t.window().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
            const auto ids = t.threeHosts();
            t.controller().hosts().setSelection({ids[0]});
            processEvents();
            QAction& action = c.action(t.window().commands());
            ASSERT_TRUE(action.isEnabled());
            QLineEdit* edit = textField(t, field);
            edit->setFocus();
            ASSERT_TRUE(edit->hasFocus());
            edit->setText(QStringLiteral("typed"));
            QSignalSpy triggered(&action, &QAction::triggered);

            const QKeyCombination key = QKeySequence(QString::fromUtf8(c.keys))[0];
            QTest::keyClick(edit, key.key(), key.keyboardModifiers());
            EXPECT_EQ(triggered.count(), c.reachesCommand ? 1 : 0);
        }
    }
}

// A range typed without Return is what the commands that read the range see.
TEST_F(MenuCommandsTest, CommandsReadingTheRangeTakeWhatWasTyped) {
    struct Case {
        const char* name;
        const char* before; // the range committed before typing
        std::function<void(WindowScene&, CommitField*)> command;
        std::function<void(WindowScene&)> check;
    };
    const auto scanned = [](WindowScene& t) {
        ASSERT_EQ(t.scan.calls().size(), 1u);
        EXPECT_EQ(t.scan.calls()[0].addresses, std::vector<std::string>{"10.0.0.9"});
    };
    const auto ctrlR = [](WindowScene&, CommitField* field) {
        QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
    };
    const std::vector<Case> cases = {
        {"Ctrl+R", "10.0.0.1", ctrlR, scanned},
        {"Ctrl+R into an empty range", "", ctrlR, scanned},
        {"the Scan button", "10.0.0.1",
         [](WindowScene& t, CommitField*) {
             QTest::mouseClick(t.window().findChild<TopBar*>()->scanButton(), Qt::LeftButton);
         },
         scanned},
        {"File > Scan Network", "10.0.0.1",
         [](WindowScene& t, CommitField*) {
             QMenu* file = t.window().commands().menus().front();
             emit file->aboutToShow();
             t.command(Command::scan).trigger();
         },
         scanned},
        {"the star", "10.0.0.1",
         [](WindowScene& t, CommitField*) {
             QTest::mouseClick(t.window().findChild<TopBar*>()->starButton(), Qt::LeftButton);
         },
         [](WindowScene& t) {
             ASSERT_EQ(t.controller().favourites().ranges().size(), 1u);
             EXPECT_EQ(t.controller().favourites().ranges()[0].range, "10.0.0.9");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowScene t;
        t.window().show();
        t.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
        t.controller().settings().setRangeInput(c.before);
        CommitField* field = t.window().findChild<TopBar*>()->rangeField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("10.0.0.9"));
        c.command(t, field);
        processEvents();
        c.check(t);
        EXPECT_EQ(field->text().toStdString(), t.controller().settings().rangeInput());
    }
}

// A saved scan opened with Ctrl+O while a range is typed: the dialog takes the window's focus and
// gives it back to the field, and the document's range that lands then shows there, as the
// range that Ctrl+R scans.
TEST_F(MenuCommandsTest, ASavedScanOpenedWhileARangeIsTypedShowsItsRange) {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("office.quarrydoc").toStdString();
    ScanSnapshot document;
    document.rangeInput = "10.70.0.1-10.70.0.3";
    document.hosts.push_back(aliveHost("10.70.0.1"));
    std::ofstream(file, std::ios::binary) << *SnapshotIO::encode(document);

    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    CommitField* field = window().findChild<TopBar*>()->rangeField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("10.0.0.9"));
    QWidget dialog;
    desktop.dialogs->whileShown = [&] {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_FALSE(field->hasFocus());
        dialog.hide();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    };
    desktop.dialogs->answers.push_back(file);
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(desktop.dialogs->openRequests.size(), 1u);
    ASSERT_TRUE(field->hasFocus());
    waitForOpen();
    processEvents();

    EXPECT_EQ(controller().settings().rangeInput(), document.rangeInput);
    EXPECT_EQ(field->text().toStdString(), document.rangeInput);
    QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
    processEvents();
    ASSERT_EQ(scan.calls().size(), 1u);
    EXPECT_EQ(scan.calls()[0].addresses,
              (std::vector<std::string>{"10.70.0.1", "10.70.0.2", "10.70.0.3"}));
}

// A scan started from the range field disables it: the keys go to the list, where the arrows
// walk the results, and not to the search field next along.
TEST_F(MenuCommandsTest, AScanStartedFromTheRangeFieldGivesTheKeysToTheList) {
    const std::vector<std::pair<const char*, QKeyCombination>> starts = {
        {"Return", QKeyCombination(Qt::Key_Return)},
        {"Ctrl+R", QKeyCombination(Qt::ControlModifier, Qt::Key_R)},
    };
    for (const auto& [name, key] : starts) {
        SCOPED_TRACE(name);
        WindowScene t;
        t.window().show();
        t.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
        CommitField* field = t.window().findChild<TopBar*>()->rangeField();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("10.0.0.1-10.0.0.3"));
        QTest::keyClick(field, key.key(), key.keyboardModifiers());
        processEvents();
        ASSERT_EQ(t.scan.calls().size(), 1u);
        EXPECT_FALSE(field->isEnabled());

        t.feed({HostEvent{t.aliveHost("10.0.0.1")}, HostEvent{t.aliveHost("10.0.0.2")}});
        t.endRun();
        processEvents();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(t.listArea().deviceList().isAncestorOf(focused))
            << focused->metaObject()->className();
        QTest::keyClick(focused, Qt::Key_Down);
        ASSERT_EQ(t.controller().hosts().selection().size(), 1u);
        EXPECT_EQ(t.controller().hosts().all().front().ip, "10.0.0.1");
        EXPECT_TRUE(t.controller().hosts().isSelected(t.controller().hosts().all().front().id));
    }
}

TEST_F(MenuCommandsTest, ReturnNamesTheDeviceOnlyFromTheList) {
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    controller().hosts().setSelection({threeHosts()[0]});
    model().presentation().setShowInspector(false);

    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QTest::keyClick(&window(), Qt::Key_Return);
    EXPECT_EQ(model().presentation().labelFocusRequest(), 0);

    auto& list = listArea().deviceList();
    list.setFocusPolicy(Qt::StrongFocus);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(model().presentation().labelFocusRequest(), 1);
    EXPECT_TRUE(model().presentation().showInspector());
}

TEST_F(MenuCommandsTest, TitlesFollowTheLanguage) {
    window();
    const auto titles = [&] {
        QStringList texts;
        for (auto* menu : window().commands().menus()) {
            texts << MenuMnemonics::plain(menu->title());
        }
        return texts;
    };
    const auto shown = [&](Command which) { return MenuMnemonics::plain(command(which).text()); };
    EXPECT_EQ(titles(), (QStringList{"File", "Edit", "Device", "View", "Help"}));
    model().setLanguage(AppLanguage::fr);
    EXPECT_EQ(titles(), (QStringList{"Fichier", "Édition", "Appareil", "Affichage", "Aide"}));
    EXPECT_EQ(shown(Command::scan), "Scanner le réseau");
    EXPECT_EQ(shown(Command::wakeOnLAN), "Wake-on-LAN");
    EXPECT_EQ(shown(Command::toggleSidebar), "Masquer la barre latérale");
}

// Every item of `actions`, one menu's, has an Alt letter that no other item of the menu has, and
// so do the items of the menus they open.
void expectOwnLetters(const QString& where, const QList<QAction*>& actions) {
    std::map<QChar, QString> taken;
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            continue;
        }
        const QString text = action->text();
        const QChar letter = MenuMnemonics::letter(text);
        EXPECT_FALSE(letter.isNull())
            << where.toStdString() << ": no letter in " << text.toStdString();
        EXPECT_TRUE(letter.isNull() || letter.unicode() < 0x80) << text.toStdString();
        const auto [other, fresh] = taken.emplace(letter, text);
        EXPECT_TRUE(fresh || letter.isNull()) << where.toStdString() << ": " << text.toStdString()
                                              << " and " << other->second.toStdString();
        if (action->menu()) {
            expectOwnLetters(MenuMnemonics::plain(text), action->menu()->actions());
        }
    }
}

// Every title of the menu bar and every item of each menu, submenus included, has an Alt letter
// of its own, in both languages and whatever the items' texts say at the time.
TEST_F(MenuCommandsTest, EveryTitleAndItemHasAnAltLetterOfItsOwn) {
    struct Case {
        const char* name;
        std::function<void(WindowScene&)> setUp;
    };
    const std::vector<Case> cases = {
        {"at start", [](WindowScene&) {}},
        {"panes hidden, scanning, deep profile",
         [](WindowScene& t) {
             t.model().presentation().setShowSidebar(false);
             t.model().presentation().setShowInspector(false);
             t.model().scan().settings().chooseProfile(ScanProfile::deep);
             t.startRun("10.0.0.1-10.0.0.3");
         }},
    };
    for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == AppLanguage::fr ? ", fr" : ", en"));
            WindowScene t;
            t.model().setLanguage(language);
            t.window();
            c.setUp(t);
            processEvents();
            QList<QAction*> titles;
            for (QMenu* menu : t.window().commands().menus()) {
                titles << menu->menuAction();
            }
            expectOwnLetters(QStringLiteral("menu bar"), titles);
        }
    }
}

// The pop-up menus too: a row's, the top bar's buttons', a favourite's.
TEST_F(MenuCommandsTest, EveryPopUpMenuGivesItsItemsAnAltLetterOfTheirOwn) {
    for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
        SCOPED_TRACE(language == AppLanguage::fr ? "fr" : "en");
        WindowScene t;
        t.model().setLanguage(language);
        t.window();
        const auto ids = t.threeHosts();
        t.controller().favourites().toggle("10.0.0.0/24");
        processEvents();
        auto* bar = t.window().findChild<TopBar*>();
        auto* sidebar = t.window().findChild<SidebarView*>();
        ASSERT_TRUE(bar && sidebar);
        DeviceContextMenu one(t.model(), {ids[0]});
        DeviceContextMenu several(t.model(), {ids[0], ids[1]});
        const std::vector<std::pair<QString, QMenu*>> menus = {
            {QStringLiteral("a row's menu"), &one},
            {QStringLiteral("rows' menu"), &several},
            {QStringLiteral("network menu"), bar->networkMenu()},
            {QStringLiteral("tools menu"), bar->toolsMenu()},
            {QStringLiteral("favourite's menu"), sidebar->favouriteMenu(0)},
        };
        for (const auto& [where, menu] : menus) {
            expectOwnLetters(where, menu->actions());
        }
    }
}

// Alt and a menu's letter open that menu, F10 the first, from anywhere in the window and from
// a text field too, which never takes the key as typed text.
TEST_F(MenuCommandsTest, AltLettersAndF10OpenTheMenusAndTypeNothing) {
    struct Case {
        AppLanguage language;
        QKeyCombination key;
        std::optional<std::size_t> opens; // which menu of the bar
    };
    const auto alt = [](Qt::Key key) { return QKeyCombination(Qt::AltModifier, key); };
    const std::vector<Case> cases = {
        {AppLanguage::en, alt(Qt::Key_F), 0},
        {AppLanguage::en, alt(Qt::Key_E), 1},
        {AppLanguage::en, alt(Qt::Key_D), 2},
        {AppLanguage::en, alt(Qt::Key_V), 3},
        {AppLanguage::en, alt(Qt::Key_H), 4},
        {AppLanguage::en, QKeyCombination(Qt::Key_F10), 0},
        {AppLanguage::en, alt(Qt::Key_Z), std::nullopt},
        {AppLanguage::en, QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Q),
         std::nullopt},
        {AppLanguage::fr, alt(Qt::Key_F), 0},
        {AppLanguage::fr, alt(Qt::Key_D), 1},
        {AppLanguage::fr, alt(Qt::Key_P), 2},
        {AppLanguage::fr, alt(Qt::Key_A), 3},
        {AppLanguage::fr, alt(Qt::Key_E), 4},
        {AppLanguage::fr, QKeyCombination(Qt::Key_F10), 0},
        {AppLanguage::fr, alt(Qt::Key_Z), std::nullopt},
    };
    for (const std::string where : {"range", "list"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(where + ", " + QKeySequence(c.key).toString().toStdString() +
                         (c.language == AppLanguage::fr ? ", fr" : ", en"));
            LanguageGuard guard(c.language);
            WindowScene t;
            t.model().setLanguage(c.language);
            t.window().show();
            t.window().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
            t.threeHosts();
            processEvents();
            QWidget* target = &t.listArea().deviceList();
            QLineEdit* field = nullptr;
            if (where != "list") {
                field = textField(t, where);
                field->setText(QStringLiteral("10.0.0.1"));
                target = field;
            }
            target->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));

            QTest::keyClick(QApplication::focusWidget(), c.key.key(), c.key.keyboardModifiers());
            processEvents();
            QWidget* popup = QApplication::activePopupWidget();
            if (c.opens) {
                EXPECT_EQ(popup, t.window().commands().menus().at(*c.opens));
            } else {
                EXPECT_EQ(popup, nullptr);
            }
            if (field) {
                EXPECT_EQ(field->text(), QStringLiteral("10.0.0.1")) << "nothing typed";
            }
            if (popup && where == "range") {
                saveViewSnapshot(*popup, QStringLiteral("menu-%1-%2")
                                             .arg(*c.opens)
                                             .arg(c.language == AppLanguage::fr ? "fr" : "en"));
                saveViewSnapshot(
                    *t.window().menuBar(),
                    QStringLiteral("menu-bar-%1").arg(c.language == AppLanguage::fr ? "fr" : "en"));
            }
            if (popup) {
                popup->close();
                processEvents();
            }
        }
    }
}

// The shortcuts reference sends the reader to the menu that really holds the profile commands.
TEST_F(MenuCommandsTest, TheShortcutsTipNamesTheProfilesMenu) {
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        model().setLanguage(language);
        processEvents();
        QString title;
        QAction& fast = window().commands().profileAction(ScanProfile::quick);
        const std::function<bool(const QMenu*)> holds = [&](const QMenu* menu) {
            for (const QAction* action : menu->actions()) {
                if (action == &fast || (action->menu() && holds(action->menu()))) {
                    return true;
                }
            }
            return false;
        };
        for (const QMenu* menu : window().commands().menus()) {
            if (holds(menu)) {
                title = MenuMnemonics::plain(menu->title());
            }
        }
        ASSERT_FALSE(title.isEmpty());
        std::string tip;
        for (const auto& group : shortcutGroups()) {
            for (const auto& row : group.rows) {
                if (row.keys == "Ctrl+1 / 2 / 3") {
                    tip = row.description;
                }
            }
        }
        EXPECT_NE(tip.find(title.toStdString()), std::string::npos) << tip;
    }
}

} // namespace
} // namespace quarry
