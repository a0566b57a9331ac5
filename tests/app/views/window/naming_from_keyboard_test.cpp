// Naming a device from the keyboard, in the window: Return on a row puts the cursor in the
// inspector's name field with the name selected whole; Return there stores what was typed, as
// leaving the field does, Escape abandons it, and either way the keys come back to the list, on
// the row that was named.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/model/device/host_presenter.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/inspector/inspector_detail_page.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "app/views/inspector/inspector_view.h"
#include "support/language_guard.h"
#include "support/view_snapshot.h"
#include "window_fixture.h"

namespace quarry::testing {
namespace {

class NamingFromKeyboard : public ::testing::TestWithParam<AppLanguage> {
protected:
    static DeviceListView& rows(WindowScene& t) {
        return static_cast<DeviceList&>(t.listArea().deviceList()).listView();
    }
    static CommitField& nameField(WindowScene& t) {
        return *t.window().findChild<InspectorView*>()->detailPage()->labelEditor()->field();
    }
    static void press(Qt::Key key) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key); // where the focus is
        WindowTest::processEvents();
    }
    static std::string storedName(WindowScene& t, const Uuid& id) {
        const Host* host = t.controller().hosts().find(id);
        return host ? HostPresenter::storedLabel(*host, t.controller().labels().table()) : "";
    }
    QString pictureName(const char* what) const {
        return QStringLiteral("naming-%1-%2")
            .arg(what, GetParam() == AppLanguage::fr ? "fr" : "en");
    }
};

TEST_P(NamingFromKeyboard, TheNameIsSelectedWholeAndTheKeysComeBackToItsRow) {
    LanguageGuard language(GetParam());
    struct Case {
        const char* name;
        Qt::Key ending;
        std::string stored;
    };
    const Case cases[] = {
        {"Return stores the name typed over the old one", Qt::Key_Return, "Z"},
        {"Escape abandons the edit and keeps the stored name", Qt::Key_Escape, "Routeur"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowScene t;
        const auto ids = t.threeHosts();
        t.controller().labels().set("Routeur", *t.controller().hosts().find(ids[0]));
        t.model().presentation().setShowInspector(true);
        t.window().resize(MainWindow::defaultSize);
        t.window().show();
        t.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
        DeviceListView& list = rows(t);
        const QRect first = list.visualRect(list.model()->index(0, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(first.right() - 40, first.center().y()));
        WindowTest::processEvents();
        ASSERT_TRUE(list.hasFocus());

        press(Qt::Key_Return);
        CommitField& field = nameField(t);
        ASSERT_TRUE(field.hasFocus());
        EXPECT_EQ(field.selectedText(), "Routeur") << "the name is selected whole";
        if (c.ending == Qt::Key_Return) {
            saveViewSnapshot(*t.window().findChild<InspectorView*>(), pictureName("selected"));
        }
        QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("Z"));
        press(c.ending);
        EXPECT_EQ(storedName(t, ids[0]), c.stored);
        EXPECT_EQ(field.text().toStdString(), c.stored);

        EXPECT_EQ(QApplication::focusWidget(), &list) << "the keys are back in the list";
        EXPECT_EQ(t.controller().hosts().selectedIds(), std::set<Uuid>{ids[0]});
        EXPECT_FALSE(FocusRing::shownFor(&list)) << "no key moved the focus there";
        press(Qt::Key_Down);
        EXPECT_EQ(t.controller().hosts().selectedIds(), std::set<Uuid>{ids[1]});
        press(Qt::Key_Return);
        EXPECT_TRUE(field.hasFocus()) << "Return names the next device";
    }
}

// The keys come back to the row named even when another row was selected meanwhile (from the
// menu bar, which leaves the field its focus), and the row is brought into view.
TEST_P(NamingFromKeyboard, TheKeysComeBackToTheNamedRowInView) {
    LanguageGuard language(GetParam());
    WindowScene t;
    t.startRun("10.0.0.1-10.0.0.60");
    std::vector<ScanEvent> events;
    for (int i = 1; i <= 60; ++i) {
        events.emplace_back(HostEvent{t.aliveHost("10.0.0." + std::to_string(i))});
    }
    t.feed(events);
    t.endRun();
    t.model().presentation().setShowInspector(true);
    t.window().resize(MainWindow::defaultSize);
    t.window().show();
    t.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
    WindowTest::processEvents();
    const Uuid named = t.controller().list().filteredHosts().at(0).id;
    t.controller().hosts().setSelection({named});
    t.model().presentation().requestLabelFocus();
    WindowTest::processEvents();
    ASSERT_TRUE(nameField(t).hasFocus());
    DeviceListView& list = rows(t);
    list.scrollToBottom();
    QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("Door"));
    const Uuid other = t.controller().list().filteredHosts().back().id;
    t.controller().hosts().setSelection({other});
    WindowTest::processEvents();
    ASSERT_TRUE(nameField(t).hasFocus());
    press(Qt::Key_Return);
    EXPECT_EQ(storedName(t, named), "Door");
    EXPECT_EQ(storedName(t, other), "");
    EXPECT_EQ(QApplication::focusWidget(), &list);
    EXPECT_EQ(t.controller().hosts().selectedIds(), std::set<Uuid>{named});
    const QRect row = list.visualRect(list.model()->index(0, 0));
    EXPECT_TRUE(list.viewport()->rect().contains(row)) << "the named row is in view";
}

INSTANTIATE_TEST_SUITE_P(Languages, NamingFromKeyboard,
                         ::testing::Values(AppLanguage::en, AppLanguage::fr));

} // namespace
} // namespace quarry::testing
