#include "app/views/sheets/rename_range_sheet.h"

#include "sheet_fixture.h"

#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/theme_color.h"
#include "support/view_snapshot.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace quarry {
namespace {

using testing::SheetTest;

class RenameRangeSheetTest : public SheetTest {
protected:
    // The sheet for the one favourite 10.0.0.0/24 with `name`, in a dialog as the window
    // presents it: closing the dialog clears the model's item, saving renames the favourite.
    RenameRangeSheet* openSheet(std::optional<std::string> name) {
        controller().settings().setRangeInput("10.0.0.0/24");
        controller().favourites().toggle(controller().settings().rangeInput());
        controller().favourites().rename("10.0.0.0/24", name);
        model().presentation().setRenamingRange(controller().favourites().ranges().front());
        m_dialog = new QDialog(&m_window);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(m_dialog, &QDialog::finished, &model(),
                         [this] { model().presentation().setRenamingRange(std::nullopt); });
        const SavedRange range = *model().presentation().renamingRange();
        auto* sheet = new RenameRangeSheet(
            range,
            [this, range](const std::optional<std::string>& text) {
                controller().favourites().rename(range.range, text);
            },
            [dialog = m_dialog] { dialog->reject(); });
        auto* layout = new QVBoxLayout(m_dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sheet);
        m_dialog->open();
        return sheet;
    }
    std::optional<std::string> storedName() const {
        return const_cast<RenameRangeSheetTest*>(this)
            ->controller()
            .favourites()
            .ranges()
            .front()
            .name;
    }

    QWidget m_window;
    QDialog* m_dialog = nullptr;
};

TEST_F(RenameRangeSheetTest, SavingHandsOverTheTextAndClosing) {
    enum class Close { save, returnKey, cancel, escape };
    struct Case {
        const char* what;
        std::optional<std::string> before;
        const char* typed;
        Close close;
        std::optional<std::string> after;
    };
    const std::vector<Case> cases{
        {"name given", std::nullopt, "Office", Close::save, "Office"},
        {"Return saves", std::nullopt, "Booth", Close::returnKey, "Booth"},
        {"trimmed by the store", std::nullopt, "  Home  ", Close::save, "Home"},
        {"blank removes the name", "Office", "   ", Close::save, std::nullopt},
        {"empty removes the name", "Office", "", Close::returnKey, std::nullopt},
        {"cancel keeps it", "Office", "Other", Close::cancel, "Office"},
        {"Escape keeps it", "Office", "Other", Close::escape, "Office"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenameRangeSheet* sheet = openSheet(c.before);
        EXPECT_EQ(sheet->nameField()->text().toStdString(), c.before.value_or(""));
        sheet->nameField()->setText(QString::fromUtf8(c.typed));
        switch (c.close) {
        case Close::save:
            sheet->saveButton()->click();
            break;
        case Close::returnKey:
            QTest::keyClick(sheet->nameField(), Qt::Key_Return);
            break;
        case Close::cancel:
            sheet->cancelButton()->click();
            break;
        case Close::escape:
            QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
            break;
        }
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_FALSE(model().presentation().renamingRange());
        EXPECT_EQ(storedName(), c.after);
        controller().favourites().remove("10.0.0.0/24");
        settle();
    }
}

TEST_F(RenameRangeSheetTest, ShowsTheRangeNeverTheName) {
    RenameRangeSheet* sheet = openSheet(std::string("Office"));
    EXPECT_EQ(sheet->range().range, "10.0.0.0/24");
    EXPECT_EQ(sheet->nameField()->placeholderText(), "Home, Booth, Office…");
    EXPECT_TRUE(sheet->saveButton()->isDefault());
    EXPECT_EQ(sheet->width(), 340);
}

class RenameRangeSheetPictures : public RenameRangeSheetTest,
                                 public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(RenameRangeSheetPictures, NamedFavourite) {
    LanguageGuard language(GetParam());
    const std::string code(rawValue(GetParam()));
    RenameRangeSheet sheet({"192.168.1.0/24", std::nullopt}, nullptr, nullptr);
    const QImage image = saveViewSnapshot(sheet, QString::fromStdString("sheet-rename-" + code));
    EXPECT_EQ(image.width(), 340);
    EXPECT_EQ(QColor(image.pixel(3, 3)), toQColor(Theme::panel));
}

INSTANTIATE_TEST_SUITE_P(Languages, RenameRangeSheetPictures,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace quarry
