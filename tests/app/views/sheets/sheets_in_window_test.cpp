// The sheets as the main window presents them: each opens from its flag, and its own keys and
// buttons close it by clearing that flag.
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "../window/window_fixture.h"
#include "app/views/controls/plain_button.h"
#include "app/views/sheets/about_sheet.h"
#include "app/views/sheets/export_sheet.h"
#include "app/views/sheets/help_manual_sheet.h"
#include "app/views/sheets/shortcuts_sheet.h"
#include "app/views/sheets/update_sheet.h"
#include "app/views/window/sheet_presenter.h"

namespace quarry::testing {
namespace {

using P = Presentation;

class SheetsInWindowTest : public WindowTest {
protected:
    SheetPresenter& sheets() { return window().sheets(); }
    void key(Qt::Key which) {
        QTest::keyClick(sheets().currentSheet(), which);
        processEvents();
    }
};

TEST_F(SheetsInWindowTest, EachFlagOpensItsSheetAndItsKeysCloseIt) {
    window().show();
    struct Case {
        P flag;
        Qt::Key closing;
        std::function<bool(QWidget*)> isRightSheet;
    };
    const Case cases[] = {
        {P::exportSheet, Qt::Key_Escape,
         [](QWidget* w) { return qobject_cast<ExportSheet*>(w) != nullptr; }},
        {P::shortcuts, Qt::Key_Return,
         [](QWidget* w) { return qobject_cast<ShortcutsSheet*>(w) != nullptr; }},
        {P::help, Qt::Key_Return,
         [](QWidget* w) { return qobject_cast<HelpManualSheet*>(w) != nullptr; }},
        {P::about, Qt::Key_Return,
         [](QWidget* w) { return qobject_cast<AboutSheet*>(w) != nullptr; }},
        {P::updater, Qt::Key_Return,
         [](QWidget* w) { return qobject_cast<UpdateSheet*>(w) != nullptr; }},
    };
    for (const auto& c : cases) {
        model().presentation().setPresented(c.flag, true);
        processEvents();
        ASSERT_TRUE(sheets().currentSheet());
        EXPECT_TRUE(c.isRightSheet(sheets().currentContent()));
        key(c.closing);
        EXPECT_FALSE(model().presentation().isPresented(c.flag));
        EXPECT_FALSE(sheets().currentSheet());
    }
}

TEST_F(SheetsInWindowTest, GuideLeadsToTheShortcutsAfterClosing) {
    window().show();
    model().presentation().setPresented(P::help, true);
    processEvents();
    auto* guide = qobject_cast<HelpManualSheet*>(sheets().currentContent());
    ASSERT_TRUE(guide);
    guide->findChild<PlainButton*>()->click();
    EXPECT_FALSE(model().presentation().isPresented(P::help));
    processEvents();
    EXPECT_TRUE(model().presentation().isPresented(P::shortcuts));
    EXPECT_TRUE(qobject_cast<ShortcutsSheet*>(sheets().currentContent()));
}

TEST_F(SheetsInWindowTest, NothingDismissesTheUpdateSheetDuringAnInstallation) {
    window().show();
    model().presentation().setPresented(P::updater, true);
    processEvents();
    auto* sheet = qobject_cast<UpdateSheet*>(sheets().currentContent());
    ASSERT_TRUE(sheet);
    sheet->render(UpdaterState::installing());
    key(Qt::Key_Escape);
    EXPECT_FALSE(sheets().currentSheet()->close()) << "nor the window's close button";
    processEvents();
    EXPECT_TRUE(model().presentation().isPresented(P::updater));
}

// A sheet or the alert is a window of its own: Ctrl+Q pressed there, wherever its focus is (a
// text field too), still quits as the File menu's Quit does.
TEST_F(SheetsInWindowTest, CtrlQQuitsFromEverySheetAndTheAlert) {
    threeHosts();
    controller().hosts().setSelection({controller().hosts().all()[0].id});
    window().show();
    processEvents();
    QSignalSpy quits(&command(Command::quit), &QAction::triggered);
    const auto quitFrom = [&](QWidget* shown) {
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
        const auto before = quits.count();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Q, Qt::ControlModifier);
        processEvents();
        EXPECT_EQ(quits.count(), before + 1)
            << "focus on "
            << qPrintable(QApplication::focusWidget()
                              ? QApplication::focusWidget()->metaObject()->className()
                              : "nothing");
    };
    for (const SheetKind& kind : allSheets()) {
        const auto* flag = std::get_if<P>(&kind);
        SCOPED_TRACE(flag ? static_cast<int>(*flag) : -1);
        if (flag) {
            model().presentation().setPresented(*flag, true);
        } else {
            model().presentation().setRenamingRange(SavedRange{"10.0.0.0/24", std::nullopt});
        }
        processEvents();
        quitFrom(sheets().currentSheet());
        if (flag) {
            model().presentation().setPresented(*flag, false);
        } else {
            model().presentation().setRenamingRange(std::nullopt);
        }
        processEvents();
    }
    model().presentation().showAlert("Could not save file", "scan.quarrydoc: disk full");
    processEvents();
    quitFrom(sheets().currentAlert());
}

} // namespace
} // namespace quarry::testing
