// The sheets as the main window presents them: each opens from its flag, and its own keys and
// buttons close it by clearing that flag.
#include <QDialog>
#include <QPushButton>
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

} // namespace
} // namespace quarry::testing
