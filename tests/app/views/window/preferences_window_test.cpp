// The preferences window as the main window opens it: its title follows the language, the
// main window's sheets leave it usable, and the keyboard closes it.
#include "app/views/window/preferences_window.h"

#include "app/views/controls/focus_ring.h"
#include "app/views/sheets/preferences_view.h"
#include "app/views/window/menu_commands.h"
#include "support/view_snapshot.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>

namespace quarry {
namespace {

using testing::WindowTest;

class PreferencesWindowTest : public WindowTest {
protected:
    PreferencesWindow* openPreferences() {
        window().show();
        command(Command::preferences).trigger();
        processEvents();
        return window().preferencesWindow();
    }

    static void chooseLanguage(PreferencesWindow& preferences, AppLanguage language) {
        QComboBox* picker = preferences.view().languagePicker();
        const int index = language == AppLanguage::fr ? 1 : 2;
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        processEvents();
    }

    LanguageGuard french{AppLanguage::fr};
};

TEST_F(PreferencesWindowTest, TheTitleFollowsTheLanguage) {
    model().setLanguage(AppLanguage::fr);
    PreferencesWindow* preferences = openPreferences();
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->windowTitle().toStdString(), "Préférences");
    chooseLanguage(*preferences, AppLanguage::en);
    EXPECT_EQ(preferences->windowTitle().toStdString(), "Preferences");
    chooseLanguage(*preferences, AppLanguage::fr);
    EXPECT_EQ(preferences->windowTitle().toStdString(), "Préférences");
}

// A click delivered the way the window system delivers it: a window blocked by a modal sheet
// would drop it.
TEST_F(PreferencesWindowTest, UsableWhileASheetIsOpen) {
    window().show();
    model().presentation().setPresented(Presentation::about, true);
    processEvents();
    PreferencesWindow* preferences = openPreferences();
    ASSERT_NE(preferences, nullptr);
    ASSERT_TRUE(model().presentation().isPresented(Presentation::about));
    const bool before = model().presentation().showSidebar();
    QCheckBox* box = preferences->view().sidebarBox();
    const QPoint onBox = box->mapTo(preferences, QPoint(8, box->height() / 2));
    QTest::mouseClick(preferences->windowHandle(), Qt::LeftButton, {}, onBox);
    processEvents();
    EXPECT_EQ(model().presentation().showSidebar(), !before);

    chooseLanguage(*preferences, AppLanguage::en);
    EXPECT_EQ(model().language(), AppLanguage::en);
    EXPECT_TRUE(model().presentation().isPresented(Presentation::about));
}

TEST_F(PreferencesWindowTest, EscapeAndCtrlWCloseIt) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesWindow* preferences = openPreferences();
        ASSERT_NE(preferences, nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), preferences);
        QTest::keyClick(preferences->windowHandle(), c.key, c.modifiers);
        processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window().preferencesWindow(), nullptr);
    }
}

// Every control the keys reach shows that it has them; the language changed from the keyboard
// redraws the window and leaves the keys, and the ring, on the picker, where the next key
// changes the language again.
TEST_F(PreferencesWindowTest, EveryControlShowsItsRingAndTheKeysStayOnTheLanguagePicker) {
    model().setLanguage(AppLanguage::fr);
    PreferencesWindow* preferences = openPreferences();
    ASSERT_NE(preferences, nullptr);
    QTRY_COMPARE(QApplication::activeWindow(), preferences);
    PreferencesView& view = preferences->view();
    for (QWidget* control : view.controls()) {
        SCOPED_TRACE(control->metaObject()->className());
        ASSERT_TRUE(control->focusPolicy() & Qt::TabFocus);
        control->clearFocus(); // the first has the keys since the window opened
        control->setFocus(Qt::TabFocusReason);
        processEvents();
        EXPECT_TRUE(FocusRing::shownFor(control));
    }

    view.languagePicker()->setFocus(Qt::TabFocusReason);
    processEvents();
    for (const auto& [key, language] :
         {std::pair{Qt::Key_Down, AppLanguage::en}, std::pair{Qt::Key_Up, AppLanguage::fr}}) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key);
        processEvents();
        EXPECT_EQ(model().language(), language);
        ASSERT_EQ(QApplication::focusWidget(), view.languagePicker());
        EXPECT_TRUE(FocusRing::shownFor(view.languagePicker()));
        saveViewSnapshot(*preferences, QStringLiteral("preferences-language-ringed-%1")
                                           .arg(language == AppLanguage::fr ? "fr" : "en"));
    }
}

// Opened from the keyboard, the window shows which control has the keys; opened with the
// pointer, it shows no ring until a key moves the focus.
TEST_F(PreferencesWindowTest, OpenedFromTheKeyboardItsFirstControlShowsItsRing) {
    struct Case {
        const char* name;
        std::function<void(MenuCommands&)> open;
        bool ringed;
    };
    // Where a keyboard sends the key: to the open menu, else to the focus.
    const auto press = [](QKeyCombination key) {
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : QApplication::focusWidget(), key.key(),
                        key.keyboardModifiers());
        processEvents();
    };
    const Case cases[] = {
        {"Ctrl+,",
         [&](MenuCommands&) { press(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma)); }, true},
        {"Alt and the letters of the Edit menu and its item",
         [&](MenuCommands&) {
             press(QKeyCombination(Qt::AltModifier,
                                   model().language() == AppLanguage::fr ? Qt::Key_D : Qt::Key_E));
             ASSERT_TRUE(QApplication::activePopupWidget());
             press(QKeyCombination(Qt::Key_P));
         },
         true},
        {"the Edit menu clicked",
         [&](MenuCommands& commands) {
             QMenu* edit = commands.menus().at(1);
             edit->popup(window().mapToGlobal(QPoint(20, 20)));
             ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
             QAction& item = commands.action(Command::preferences);
             QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(&item).center());
             processEvents();
         },
         false},
    };
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        model().setLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == AppLanguage::fr ? ", fr" : ", en"));
            window().show();
            window().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
            c.open(window().commands());
            PreferencesWindow* preferences = window().preferencesWindow();
            ASSERT_NE(preferences, nullptr);
            QTRY_COMPARE(QApplication::activeWindow(), preferences);
            QWidget* first = preferences->view().controls().front();
            EXPECT_EQ(QApplication::focusWidget(), first);
            EXPECT_EQ(FocusRing::shownFor(first) != nullptr, c.ringed);
            if (c.ringed) {
                saveViewSnapshot(*preferences, QStringLiteral("preferences-opened-from-keys-%1")
                                                   .arg(language == AppLanguage::fr ? "fr" : "en"));
            }
            preferences->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(window().preferencesWindow(), nullptr);
        }
    }
}

} // namespace
} // namespace quarry
