// The export sheet: its choices, its counts, and exports to the clipboard and to a file that
// are exactly the model's rendering.
#include <QKeySequence>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/model/files/export_format.h"
#include "app/views/controls/focus_ring.h"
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
    void open() { model().presentation().setPresented(Presentation::exportSheet, true); }
    bool isOpen() { return model().presentation().isPresented(Presentation::exportSheet); }
};

TEST_F(ExportSheetTest, RowsAndChipsWriteTheModelAndFollowIt) {
    ExportSheet sheet(model());
    ASSERT_EQ(sheet.formatRows().size(), 4u);
    EXPECT_TRUE(sheet.formatRows()[0]->isSelected());
    EXPECT_EQ(sheet.formatRows()[2]->detail(),
              "One ip:port line per open port, ready for Nmap or a firewall.");
    sheet.formatRows()[2]->click();
    EXPECT_EQ(model().inputs().exportFormat(), ExportFormat::ipPort);
    EXPECT_TRUE(sheet.formatRows()[2]->isSelected());
    EXPECT_FALSE(sheet.formatRows()[0]->isSelected());

    EXPECT_TRUE(sheet.visibleChip()->isSelected());
    sheet.allChip()->click();
    EXPECT_FALSE(model().inputs().exportVisibleOnly());
    EXPECT_TRUE(sheet.allChip()->isSelected());
    EXPECT_FALSE(sheet.visibleChip()->isSelected());

    // A new sheet shows the choices of the run.
    ExportSheet again(model());
    EXPECT_TRUE(again.formatRows()[2]->isSelected());
    EXPECT_TRUE(again.allChip()->isSelected());
}

// The descriptions are read as they are written: no markup character shows in either language.
TEST_F(ExportSheetTest, DescriptionsShowNoMarkup) {
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        ExportSheet sheet(model());
        for (const FormatRow* row : sheet.formatRows()) {
            for (const char mark : {'`', '*', '_'}) {
                EXPECT_FALSE(row->detail().contains(QLatin1Char(mark)))
                    << row->detail().toStdString();
            }
        }
    }
}

TEST_F(ExportSheetTest, CountsFollowTheListWhileOpen) {
    ExportSheet sheet(model());
    EXPECT_EQ(sheet.visibleChip()->text(), "Visible rows (0)");
    EXPECT_EQ(sheet.allChip()->text(), "All devices (0)");
    twoHostsAndOneSilent();
    EXPECT_EQ(sheet.visibleChip()->text(), "Visible rows (2)");
    EXPECT_EQ(sheet.allChip()->text(), "All devices (2)");
    controller().list().setSearchQuery("nas");
    EXPECT_EQ(sheet.visibleChip()->text(), "Visible rows (1)");
    EXPECT_EQ(sheet.allChip()->text(), "All devices (2)") << "search and filters do not count";
    model().scan().list().chooseShowDeadHosts(true);
    controller().list().setSearchQuery("");
    EXPECT_EQ(sheet.visibleChip()->text(), "Visible rows (3)");
    EXPECT_EQ(sheet.allChip()->text(), "All devices (2)") << "never a silent host";
}

TEST_F(ExportSheetTest, CopyInEveryFormatIsTheModelsRendering) {
    twoHostsAndOneSilent();
    controller().list().setSearchQuery("nas");
    for (const bool visibleOnly : {true, false}) {
        for (std::size_t i = 0; i < allCases<ExportFormat>().size(); ++i) {
            const ExportFormat format = allCases<ExportFormat>()[i];
            open();
            ExportSheet sheet(model());
            sheet.formatRows()[i]->click();
            (visibleOnly ? sheet.visibleChip() : sheet.allChip())->click();
            button(sheet, "Copy")->click();
            waitForOpen();
            ASSERT_FALSE(desktop.clipboard->texts.empty());
            EXPECT_EQ(desktop.clipboard->texts.back(),
                      *model().documents().exporter().exportText(format, visibleOnly))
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
        waitForOpen();
        EXPECT_EQ(contents(file), *model().documents().exporter().exportText(format, true))
            << rawValue(format);
        EXPECT_FALSE(isOpen());
    }
    ASSERT_EQ(desktop.dialogs->saveRequests.size(), 4u);
    EXPECT_TRUE(desktop.dialogs->saveRequests[2].proposedName.ends_with(".txt"));
    EXPECT_EQ(desktop.dialogs->saveRequests[2].kind, FileDialogs::Kind::exportFile);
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

// Every choice from the keyboard, keys sent where the focus is: the sheet opens on the chosen
// format; Tab walks the formats, the scopes, Cancel, Copy and Save; the arrows choose within a
// group and stop at its ends; Space chooses, or presses the button; the focused control is ringed.
TEST_F(ExportSheetTest, KeysReachAndChangeEveryChoiceWithAVisibleMark) {
    twoHostsAndOneSilent();
    model().inputs().setExportFormat(ExportFormat::json);
    open();
    ExportSheet sheet(model());
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    const auto& rows = sheet.formatRows();
    QWidget* copy = button(sheet, "Copy");
    QWidget* save = button(sheet, "Save…");
    QWidget* cancel = nullptr;
    for (auto* candidate : sheet.findChildren<QPushButton*>()) {
        if (candidate->text() == "Cancel") {
            cancel = candidate;
        }
    }
    ASSERT_TRUE(cancel);
    struct Step {
        Qt::Key key;
        QWidget* focused;
        ExportFormat format;
        bool visibleOnly;
    };
    using F = ExportFormat;
    const Step steps[] = {
        {Qt::Key_unknown, rows[1], F::json, true}, // as it opens
        {Qt::Key_Down, rows[2], F::ipPort, true},
        {Qt::Key_Down, rows[3], F::text, true},
        {Qt::Key_Down, rows[3], F::text, true}, // the last format: the focus stays
        {Qt::Key_Up, rows[2], F::ipPort, true},
        {Qt::Key_Backtab, rows[1], F::ipPort, true}, // Tab moves without choosing
        {Qt::Key_Space, rows[1], F::json, true},
        {Qt::Key_Tab, rows[2], F::json, true},
        {Qt::Key_Tab, rows[3], F::json, true},
        {Qt::Key_Tab, sheet.visibleChip(), F::json, true},
        {Qt::Key_Right, sheet.allChip(), F::json, false},
        {Qt::Key_Right, sheet.allChip(), F::json, false},
        {Qt::Key_Left, sheet.visibleChip(), F::json, true},
        {Qt::Key_Tab, sheet.allChip(), F::json, true},
        {Qt::Key_Space, sheet.allChip(), F::json, false},
        {Qt::Key_Tab, cancel, F::json, false},
        {Qt::Key_Tab, copy, F::json, false},
        {Qt::Key_Tab, save, F::json, false},
        {Qt::Key_Tab, rows[0], F::json, false}, // round to the first format
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        if (step.key != Qt::Key_unknown) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), step.key); // where the focus is
        }
        ASSERT_EQ(QApplication::focusWidget(), step.focused);
        EXPECT_EQ(model().inputs().exportFormat(), step.format);
        EXPECT_EQ(model().inputs().exportVisibleOnly(), step.visibleOnly);
        // Opening gives the keys without a key moving them: the chosen format shows where.
        EXPECT_EQ(FocusRing::shownFor(step.focused) != nullptr, step.key != Qt::Key_unknown)
            << "the focus is marked once a key moved it";
        EXPECT_TRUE(isOpen());
    }
    for (QWidget* other :
         std::initializer_list<QWidget*>{rows[1], sheet.allChip(), cancel, copy, save}) {
        EXPECT_FALSE(FocusRing::shownFor(other)) << "one mark, where the focus is";
    }

    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), copy);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    waitForOpen();
    ASSERT_FALSE(desktop.clipboard->texts.empty());
    EXPECT_EQ(desktop.clipboard->texts.back(),
              *model().documents().exporter().exportText(ExportFormat::json, false));
    EXPECT_FALSE(isOpen());
}

// While an export is being made, Copy and Save are greyed and neither Return nor a click starts
// another; both come back once it has landed, and after a failure, for the sheet that stays.
TEST_F(ExportSheetTest, CopyAndSaveWaitWhileAnExportIsMade) {
    twoHostsAndOneSilent();
    QTemporaryDir folder;
    const auto file = std::filesystem::path(folder.path().toStdString()) / "export.csv";
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "saved");
        desktop.dialogs->answers.push_back(fails ? file.parent_path() / "missing" / "export.csv"
                                                 : file);
        open();
        ExportSheet sheet(model());
        sheet.show();
        ASSERT_TRUE(sheet.copyButton()->isEnabled());
        sheet.saveButton()->click();
        EXPECT_FALSE(sheet.copyButton()->isEnabled());
        EXPECT_FALSE(sheet.saveButton()->isEnabled());
        if (!fails) {
            saveViewSnapshot(sheet, QStringLiteral("sheet-export-busy"));
        }
        const auto requests = desktop.dialogs->saveRequests.size();
        QTest::keyClick(&sheet, Qt::Key_Return);
        sheet.copyButton()->click();
        EXPECT_EQ(desktop.dialogs->saveRequests.size(), requests);
        waitForOpen();
        EXPECT_TRUE(desktop.clipboard->texts.empty());
        EXPECT_TRUE(sheet.copyButton()->isEnabled());
        EXPECT_TRUE(sheet.saveButton()->isEnabled());
        EXPECT_EQ(isOpen(), fails);
        EXPECT_EQ(model().presentation().alert().has_value(), fails);
        model().presentation().setAlert(std::nullopt);
    }
    EXPECT_EQ(contents(file), *model().documents().exporter().exportText(ExportFormat::csv, true));
}

// Tab reaches Cancel and Save, and Space presses the one that holds the focus.
TEST_F(ExportSheetTest, SpacePressesTheButtonTabReached) {
    twoHostsAndOneSilent();
    struct Case {
        int tabs; // from the first format, past the three others, the two scopes (and Copy)
        std::size_t saveRequests;
    };
    for (const Case c : {Case{6, 0}, Case{8, 1}}) {
        SCOPED_TRACE(c.tabs);
        model().inputs().setExportFormat(ExportFormat::csv);
        open();
        ExportSheet sheet(model());
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        ASSERT_EQ(QApplication::focusWidget(), sheet.formatRows()[0]);
        for (int i = 0; i < c.tabs; ++i) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        }
        EXPECT_TRUE(FocusRing::shownFor(QApplication::focusWidget()));
        saveViewSnapshot(sheet, QStringLiteral("sheet-export-tab-%1").arg(c.tabs));
        desktop.dialogs->answers.push_back(std::nullopt);
        const auto before = desktop.dialogs->saveRequests.size();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
        EXPECT_EQ(desktop.dialogs->saveRequests.size() - before, c.saveRequests);
        EXPECT_EQ(isOpen(), c.saveRequests == 1) << "Cancel closes; a cancelled save keeps it";
        desktop.dialogs->answers.clear();
        model().presentation().setPresented(Presentation::exportSheet, false);
    }
}

class ExportSheetPicture : public SheetTest, public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(ExportSheetPicture, LooksRight) {
    LanguageGuard guard(GetParam());
    twoHostsAndOneSilent();
    model().inputs().setExportFormat(ExportFormat::json);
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
