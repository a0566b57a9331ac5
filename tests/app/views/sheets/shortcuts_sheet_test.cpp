// The keyboard-shortcuts reference: this platform's keys, its columns and its picture.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

#include "app/model/window/theme.h"
#include "app/views/sheets/shortcut_groups.h"
#include "app/views/sheets/shortcuts_sheet.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"
#include "support/language_guard.h"
#include "support/view_snapshot.h"

namespace quarry {
namespace {

TEST(ShortcutGroupsTest, ThreeGroupsWithTheirRowsInBothLanguages) {
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        const auto groups = shortcutGroups();
        ASSERT_EQ(groups.size(), 3u);
        EXPECT_EQ(groups[0].rows.size(), 9u);
        EXPECT_EQ(groups[1].rows.size(), 11u);
        EXPECT_EQ(groups[2].rows.size(), 8u);
        for (const auto& group : groups) {
            std::set<std::string> keys;
            for (const auto& row : group.rows) {
                EXPECT_TRUE(keys.insert(row.keys).second) << "keys are distinct: " << row.keys;
                // Keys read as on this platform's keyboard, never as macOS glyphs.
                for (const char* glyph : {"⌘", "⌥", "⇧", "⏎", "⌫", "⎋"}) {
                    EXPECT_EQ(row.keys.find(glyph), std::string::npos) << row.keys;
                }
            }
        }
    }
    LanguageGuard french(AppLanguage::fr);
    const auto groups = shortcutGroups();
    EXPECT_EQ(groups[0].rows[7].keys, "Ctrl+Maj+O");
    EXPECT_EQ(groups[2].rows[2].keys, "Ctrl+Alt+S");
}

// Delete in the list removes the selection, as the menu's key does: both are listed.
TEST(ShortcutGroupsTest, RemovingListsBothItsKeys) {
    const std::pair<AppLanguage, const char*> cases[] = {
        {AppLanguage::en, "Del\u00A0/ Ctrl+Backspace"},
        {AppLanguage::fr, "Suppr\u00A0/ Ctrl+Retour\u00A0arrière"},
    };
    for (const auto& [language, keys] : cases) {
        LanguageGuard guard(language);
        const auto groups = shortcutGroups();
        std::vector<std::string> removing;
        for (const auto& row : groups[1].rows) {
            if (row.description == L("Retirer de la liste", "Remove from list")) {
                removing.push_back(row.keys);
            }
        }
        EXPECT_EQ(removing, std::vector<std::string>{keys});
    }
}

class ShortcutsSheetTest : public ::testing::TestWithParam<AppLanguage> {};

TEST_P(ShortcutsSheetTest, ColumnsLineUpAndReturnCloses) {
    LanguageGuard guard(GetParam());
    int closes = 0;
    ShortcutsSheet sheet([&closes] { ++closes; });
    const char* suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    const QImage image = saveViewSnapshot(sheet, QStringLiteral("sheet-shortcuts-%1").arg(suffix));
    EXPECT_EQ(image.width(), 878) << "three 262-point columns, two gaps of 24, padding 22";
    EXPECT_EQ(image.pixelColor(4, 4), toQColor(Theme::panel));

    // Every description starts 114 points after its column's edge.
    const auto descriptions = sheet.findChildren<QLabel*>(QStringLiteral("description"));
    ASSERT_EQ(descriptions.size(), 28);
    for (const auto* label : descriptions) {
        EXPECT_EQ(label->x(), ShortcutsSheet::keyWidth + 10) << label->text().toStdString();
    }
    const QStringList titles = {
        QStringLiteral("SCAN"),
        GetParam() == AppLanguage::fr ? QStringLiteral("APPAREILS") : QStringLiteral("DEVICES"),
        GetParam() == AppLanguage::fr ? QStringLiteral("FENÊTRE") : QStringLiteral("WINDOW")};
    for (const auto& title : titles) {
        bool found = false;
        for (const auto* label : sheet.findChildren<QLabel*>()) {
            found = found || label->text() == title;
        }
        EXPECT_TRUE(found) << title.toStdString();
    }

    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(closes, 1);
    sheet.findChild<QPushButton*>()->click();
    EXPECT_EQ(closes, 2);
}

INSTANTIATE_TEST_SUITE_P(Languages, ShortcutsSheetTest,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en));

} // namespace
} // namespace quarry
