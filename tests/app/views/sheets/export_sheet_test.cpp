// The export sheet: its choices, its counts, and exports to the clipboard and to a file that
// are exactly the model's rendering.
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/model/export_format.h"
#include "app/views/controls/text_button.h"
#include "app/views/sheets/choice_chip.h"
#include "app/views/sheets/export_sheet.h"
#include "app/views/sheets/format_row.h"
#include "app/views/theme_color.h"
#include "sheet_fixture.h"
#include "support/view_snapshot.h"

namespace quarry::testing {
namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TextButton* button(const QWidget& sheet, const QString& title) {
    for (auto* candidate : sheet.findChildren<TextButton*>()) {
        if (candidate->title() == title) {
            return candidate;
        }
    }
    return nullptr;
}

class ExportSheetTest : public SheetTest {
protected:
    void open() { model().setPresented(AppModel::Presentation::exportSheet, true); }
    bool isOpen() { return model().isPresented(AppModel::Presentation::exportSheet); }
};

TEST_F(ExportSheetTest, RowsAndChipsWriteTheModelAndFollowIt) {
    ExportSheet sheet(model());
    ASSERT_EQ(sheet.formatRows().size(), 4u);
    EXPECT_TRUE(sheet.formatRows()[0]->isSelected());
    EXPECT_EQ(sheet.formatRows()[2]->detail(),
              "One `ip:port` line per open port, ready for Nmap or a firewall.");
    sheet.formatRows()[2]->click();
    EXPECT_EQ(model().exportFormat(), ExportFormat::ipPort);
    EXPECT_TRUE(sheet.formatRows()[2]->isSelected());
    EXPECT_FALSE(sheet.formatRows()[0]->isSelected());

    EXPECT_TRUE(sheet.visibleChip()->isSelected());
    sheet.allChip()->click();
    EXPECT_FALSE(model().exportVisibleOnly());
    EXPECT_TRUE(sheet.allChip()->isSelected());
    EXPECT_FALSE(sheet.visibleChip()->isSelected());

    // A new sheet shows the choices of the run.
    ExportSheet again(model());
    EXPECT_TRUE(again.formatRows()[2]->isSelected());
    EXPECT_TRUE(again.allChip()->isSelected());
}

TEST_F(ExportSheetTest, CountsFollowTheListWhileOpen) {
    ExportSheet sheet(model());
    EXPECT_EQ(sheet.visibleChip()->text(), "Visible rows (0)");
    EXPECT_EQ(sheet.allChip()->text(), "All devices (0)");
    twoHostsAndOneSilent();
    EXPECT_EQ(sheet.visibleChip()->text(), "Visible rows (2)");
    EXPECT_EQ(sheet.allChip()->text(), "All devices (2)");
    controller().setSearchQuery("nas");
    EXPECT_EQ(sheet.visibleChip()->text(), "Visible rows (1)");
    EXPECT_EQ(sheet.allChip()->text(), "All devices (2)") << "search and filters do not count";
    model().setShowDeadHosts(true);
    controller().setSearchQuery("");
    EXPECT_EQ(sheet.visibleChip()->text(), "Visible rows (3)");
    EXPECT_EQ(sheet.allChip()->text(), "All devices (2)") << "never a silent host";
}

TEST_F(ExportSheetTest, CopyInEveryFormatIsTheModelsRendering) {
    twoHostsAndOneSilent();
    controller().setSearchQuery("nas");
    for (const bool visibleOnly : {true, false}) {
        for (std::size_t i = 0; i < allCases<ExportFormat>().size(); ++i) {
            const ExportFormat format = allCases<ExportFormat>()[i];
            open();
            ExportSheet sheet(model());
            sheet.formatRows()[i]->click();
            (visibleOnly ? sheet.visibleChip() : sheet.allChip())->click();
            button(sheet, "Copy")->click();
            ASSERT_FALSE(desktop.clipboard->texts.empty());
            EXPECT_EQ(desktop.clipboard->texts.back(), *model().exportText(format, visibleOnly))
                << rawValue(format);
            EXPECT_FALSE(isOpen()) << "a copy closes the sheet";
        }
    }
}

TEST_F(ExportSheetTest, SaveInEveryFormatWritesTheModelsRendering) {
    twoHostsAndOneSilent();
    QTemporaryDir folder;
    for (std::size_t i = 0; i < allCases<ExportFormat>().size(); ++i) {
        const ExportFormat format = allCases<ExportFormat>()[i];
        const auto file = std::filesystem::path(folder.path().toStdString()) /
                          ("export-" + std::string(rawValue(format)));
        desktop.dialogs->answers.push_back(file);
        open();
        ExportSheet sheet(model());
        sheet.show();
        sheet.formatRows()[i]->click();
        QTest::keyClick(&sheet, Qt::Key_Return); // Return saves
        EXPECT_EQ(contents(file), *model().exportText(format, true)) << rawValue(format);
        EXPECT_FALSE(isOpen());
    }
    ASSERT_EQ(desktop.dialogs->saveRequests.size(), 4u);
    EXPECT_TRUE(desktop.dialogs->saveRequests[2].proposedName.ends_with(".txt"));
    EXPECT_TRUE(desktop.clipboard->texts.empty()) << "Return never copies";
}

TEST_F(ExportSheetTest, CancelledPanelKeepsTheSheet_EscapeCancels) {
    open();
    ExportSheet sheet(model());
    sheet.show();
    desktop.dialogs->answers.push_back(std::nullopt);
    button(sheet, "Save…")->click();
    EXPECT_TRUE(isOpen());
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(isOpen());
}

class ExportSheetPicture : public SheetTest, public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(ExportSheetPicture, LooksRight) {
    LanguageGuard guard(GetParam());
    twoHostsAndOneSilent();
    model().setExportFormat(ExportFormat::json);
    ExportSheet sheet(model());
    const char* suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    const QImage image = saveViewSnapshot(sheet, QStringLiteral("sheet-export-%1").arg(suffix));
    EXPECT_EQ(image.width(), 440);
    EXPECT_EQ(image.pixelColor(4, 4), toQColor(Theme::panel));
    const QRect selected = sheet.formatRows()[1]->geometry();
    EXPECT_EQ(image.pixelColor(selected.right() - 8, selected.center().y()),
              toQColor(Theme::laneSelected));
    const QRect chip = sheet.visibleChip()->geometry();
    EXPECT_EQ(image.pixelColor(chip.left() + 3, chip.center().y()), toQColor(Theme::accent));
}

INSTANTIATE_TEST_SUITE_P(Languages, ExportSheetPicture,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en));

} // namespace
} // namespace quarry::testing
