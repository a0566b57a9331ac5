#include "app/views/window/sheet_presenter.h"

#include "window_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>

namespace quarry {
namespace {

using testing::WindowTest;
using P = AppModel::Presentation;
using Sheet = SheetPresenter::Sheet;

class SheetPresenterTest : public WindowTest {
protected:
    SheetPresenter& sheets() { return window().sheets(); }
};

TEST_F(SheetPresenterTest, FlagsOpenAndCloseOneSheetAtATime) {
    window().show();
    model().setPresented(P::exportSheet, true);
    ASSERT_TRUE(sheets().currentSheet());
    EXPECT_EQ(sheets().currentKind(), Sheet::exportSheet);
    EXPECT_EQ(sheets().currentSheet()->windowModality(), Qt::WindowModal);

    // A second flag waits for the first sheet to go.
    model().setPresented(P::about, true);
    EXPECT_EQ(sheets().currentKind(), Sheet::exportSheet);
    model().setPresented(P::exportSheet, false);
    processEvents();
    EXPECT_EQ(sheets().currentKind(), Sheet::about);

    // Closed by the user: the flag follows.
    sheets().currentSheet()->reject();
    processEvents();
    EXPECT_FALSE(model().isPresented(P::about));
    EXPECT_FALSE(sheets().currentSheet());
}

TEST_F(SheetPresenterTest, TheFavouriteNamingSheetFollowsTheRangeBeingNamed) {
    window().show();
    model().setRenamingRange(SavedRange{"10.0.0.0/24", std::nullopt});
    EXPECT_EQ(sheets().currentKind(), Sheet::renameRange);
    sheets().currentSheet()->reject();
    processEvents();
    EXPECT_FALSE(model().renamingRange());
}

TEST_F(SheetPresenterTest, AHopClosesTheFirstSheetBeforeTheNextOpens) {
    window().show();
    model().setPresented(P::help, true);
    const auto callbacks = sheets().callbacks(Sheet::help);
    bool helpClosedFirst = false;
    QObject::connect(&model(), &AppModel::presentationChanged, &model(), [&](P which) {
        if (which == P::shortcuts && model().isPresented(P::shortcuts)) {
            helpClosedFirst = !model().isPresented(P::help);
        }
    });
    callbacks.close();
    callbacks.openShortcuts();
    EXPECT_FALSE(model().isPresented(P::shortcuts)); // on the next turn only
    processEvents();
    EXPECT_TRUE(helpClosedFirst);
    EXPECT_EQ(sheets().currentKind(), Sheet::shortcuts);
}

TEST_F(SheetPresenterTest, AlertsShowPlainTextOverTheOpenSheetAndClearWhenDismissed) {
    window().show();
    model().setPresented(P::exportSheet, true);
    model().showAlert("Could not export", "<b>disk</b> full");
    auto* box = sheets().currentAlert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parentWidget(), sheets().currentSheet());
    EXPECT_EQ(box->text(), "Could not export");
    EXPECT_EQ(box->informativeText(), "<b>disk</b> full");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    box->accept();
    processEvents();
    EXPECT_FALSE(model().alert());
    EXPECT_TRUE(model().isPresented(P::exportSheet));
}

TEST_F(SheetPresenterTest, ALanguageChangeRebuildsTheOpenSheet) {
    window().show();
    model().setPresented(P::exportSheet, true);
    auto* dialog = sheets().currentSheet();
    QPointer<QWidget> before = sheets().currentContent();
    model().setLanguage(AppLanguage::fr);
    processEvents();
    EXPECT_EQ(sheets().currentSheet(), dialog);
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(sheets().currentContent());
    model().setLanguage(AppLanguage::en);
    processEvents();
}

} // namespace
} // namespace quarry
