// The user guide: its sections, its text as true facts of this program, and the sheet.
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless/headless_scan_options.h"
#include "app/model/window/theme.h"
#include "app/views/controls/plain_button.h"
#include "app/views/sheets/help_manual_sheet.h"
#include "app/views/sheets/help_manual_text.h"
#include "app/views/sheets/help_section_row.h"
#include "app/views/theme_color.h"
#include "support/language_guard.h"
#include "support/view_snapshot.h"

namespace quarry {
namespace {

using Kind = HelpBlock::Kind;

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    for (char c : line) {
        if (c == ' ') {
            if (!word.empty()) {
                out.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        out.push_back(word);
    }
    return out;
}

TEST(HelpSectionTest, RawValuesAreTheCaseNamesExactly) {
    struct Case {
        const char* raw;
        std::optional<HelpSection> expected;
    };
    const Case cases[] = {
        {"quickStart", HelpSection::quickStart},
        {"profiles", HelpSection::profiles},
        {"device", HelpSection::device},
        {"memory", HelpSection::memory},
        {"tools", HelpSection::tools},
        {"limits", HelpSection::limits},
        {"quickstart", std::nullopt},
        {"Tools", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromRawValue<HelpSection>(c.raw), c.expected) << c.raw;
    }
    for (const auto section : allCases<HelpSection>()) {
        EXPECT_EQ(fromRawValue<HelpSection>(rawValue(section)), section);
    }
}

TEST(HelpTextTest, SectionsHaveTheSameBlocksInBothLanguages) {
    const std::size_t counts[] = {5, 8, 8, 8, 10, 8};
    std::size_t index = 0;
    for (const auto section : allCases<HelpSection>()) {
        std::vector<HelpBlock> french;
        std::vector<HelpBlock> english;
        {
            LanguageGuard guard(AppLanguage::fr);
            french = helpContent(section);
        }
        {
            LanguageGuard guard(AppLanguage::en);
            english = helpContent(section);
        }
        ASSERT_EQ(french.size(), counts[index]) << rawValue(section);
        ASSERT_EQ(english.size(), counts[index]) << rawValue(section);
        for (std::size_t i = 0; i < french.size(); ++i) {
            EXPECT_EQ(french[i].kind, english[i].kind) << rawValue(section) << " block " << i;
            EXPECT_EQ(french[i].number, english[i].number);
            if (french[i].kind == Kind::code) {
                EXPECT_EQ(french[i].text, english[i].text) << "command lines are not translated";
            }
        }
        ++index;
    }
    const auto start = helpContent(HelpSection::quickStart);
    EXPECT_EQ(start[1].number, "1");
    EXPECT_EQ(start[2].number, "2");
    EXPECT_EQ(start[3].number, "3");
}

// French puts a space inside « » and between the thousands of a number: one that never breaks,
// or a line could end on « or split "65 536".
TEST(HelpTextTest, FrenchQuotesAndNumbersNeverBreak) {
    const QRegularExpression breakable(QStringLiteral("« | »|[0-9] [0-9]{3}"));
    LanguageGuard guard(AppLanguage::fr);
    for (const auto section : allCases<HelpSection>()) {
        for (const auto& block : helpContent(section)) {
            EXPECT_FALSE(breakable.match(QString::fromStdString(block.text)).hasMatch())
                << block.text;
        }
    }
}

TEST(HelpTextTest, EstimatedTypeIsExplainedTwiceDifferently) {
    LanguageGuard guard(AppLanguage::fr);
    std::vector<std::string> descriptions;
    for (const auto section : allCases<HelpSection>()) {
        for (const auto& block : helpContent(section)) {
            if (block.term == "Type estimé") {
                descriptions.push_back(block.text);
            }
        }
    }
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_NE(descriptions[0], descriptions[1]);
}

// The guide tells how this program runs on Linux: no macOS keys, paths or applications.
TEST(HelpTextTest, StatesLinuxFactsInBothLanguages) {
    const std::vector<std::string> foreign = {
        "⌘",      "⌥",        "⇧",        "/Applications",   "Contents/MacOS",
        "macOS",  "Finder",   "Terminal", "System Settings", "Réglages Système",
        "ce Mac", "this Mac", "This Mac", "Ce Mac",          "pasteboard",
    };
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        for (const auto section : allCases<HelpSection>()) {
            for (const auto& block : helpContent(section)) {
                for (const auto& text : {block.term, block.text}) {
                    for (const auto& word : foreign) {
                        EXPECT_EQ(text.find(word), std::string::npos)
                            << "\"" << word << "\" in " << rawValue(section) << ": " << text;
                    }
                }
            }
        }
    }
}

// The command lines the guide shows are ones the command line accepts.
TEST(HelpTextTest, CommandLinesAreAcceptedByTheCommandLine) {
    int lines = 0;
    for (const auto& block : helpContent(HelpSection::tools)) {
        if (block.kind != Kind::code) {
            continue;
        }
        ++lines;
        const auto parts = words(block.text);
        ASSERT_GE(parts.size(), 2u);
        EXPECT_EQ(parts[0], "quarrymap") << "the executable's name";
        EXPECT_EQ(parts[1], "--scan");
        const std::vector<std::string> options(parts.begin() + 2, parts.end());
        const auto parsed = parseHeadlessScanOptions(options);
        EXPECT_TRUE(parsed.hasValue()) << block.text;
    }
    EXPECT_EQ(lines, 2);
}

class HelpManualSheetTest : public ::testing::Test {
protected:
    static bool highlighted(const HelpSectionRow* row) { return row->isSelected(); }

    std::vector<std::string> calls;
    LanguageGuard english{AppLanguage::en};
};

TEST_F(HelpManualSheetTest, RowsKeepTheirOrderAndOneIsSelected) {
    HelpManualSheet sheet([] {}, [] {}, HelpSection::quickStart);
    sheet.show();
    EXPECT_EQ(sheet.size(), QSize(780, 540));
    const auto cases = allCases<HelpSection>();
    ASSERT_EQ(sheet.rows().size(), cases.size());
    for (const auto pick : {HelpSection::tools, HelpSection::quickStart, HelpSection::limits}) {
        const auto index = std::size_t(std::find(cases.begin(), cases.end(), pick) - cases.begin());
        QTest::mouseClick(sheet.rows()[index], Qt::LeftButton, {}, QPoint(150, 10));
        EXPECT_EQ(sheet.selected(), pick);
        int selected = 0;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(sheet.rows()[i]->section(), cases[i]);
            selected += highlighted(sheet.rows()[i]) ? 1 : 0;
        }
        EXPECT_EQ(selected, 1);
    }
    EXPECT_EQ(sheet.size(), QSize(780, 540)) << "the sheet never follows its content";
}

TEST_F(HelpManualSheetTest, LongSectionScrollsInsideTheContentArea) {
    HelpManualSheet sheet([] {}, [] {}, HelpSection::device);
    sheet.show();
    QApplication::processEvents();
    EXPECT_GT(sheet.contentArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(sheet.size(), QSize(780, 540));
}

TEST_F(HelpManualSheetTest, ReturnAndOkClose_ShortcutsButtonClosesFirst) {
    HelpManualSheet sheet([this] { calls.push_back("shortcuts"); },
                          [this] { calls.push_back("close"); });
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    calls.clear();
    sheet.findChild<QPushButton*>()->click();
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    calls.clear();
    auto* shortcuts = sheet.findChild<PlainButton*>();
    EXPECT_EQ(shortcuts->symbol(), "keyboard") << "a key of this keyboard, not the ⌘ key";
    shortcuts->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "shortcuts"}));
}

// Every wrapped text of every section, in both languages, is exactly as tall as its lines at
// the width it has: no first or last line cut off, no gap under a bullet or a step.
TEST_F(HelpManualSheetTest, WrappedTextsGetTheHeightTheirLinesNeed) {
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        for (const auto section : allCases<HelpSection>()) {
            HelpManualSheet sheet([] {}, [] {}, section);
            sheet.show();
            QApplication::processEvents();
            for (const auto* label : sheet.contentArea()->widget()->findChildren<QLabel*>()) {
                if (!label->wordWrap()) {
                    continue;
                }
                EXPECT_EQ(label->height(), label->heightForWidth(label->width()))
                    << rawValue(section) << ": " << label->text().toStdString();
            }
        }
    }
}

TEST_F(HelpManualSheetTest, OnlyCommandLinesCanBeSelected) {
    HelpManualSheet sheet([] {}, [] {}, HelpSection::tools);
    int selectable = 0;
    for (const auto* label : sheet.contentArea()->widget()->findChildren<QLabel*>()) {
        if (label->textInteractionFlags() & Qt::TextSelectableByMouse) {
            ++selectable;
            EXPECT_TRUE(label->text().startsWith("quarrymap --scan"))
                << label->text().toStdString();
        }
    }
    EXPECT_EQ(selectable, 2);
}

class HelpManualSheetPicture : public ::testing::TestWithParam<AppLanguage> {};

TEST_P(HelpManualSheetPicture, LooksRight) {
    LanguageGuard guard(GetParam());
    const char* suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    for (const auto section : {HelpSection::quickStart, HelpSection::profiles, HelpSection::tools,
                               HelpSection::limits}) {
        HelpManualSheet sheet([] {}, [] {}, section);
        const QImage image =
            saveViewSnapshot(sheet, QStringLiteral("sheet-help-%1-%2")
                                        .arg(QString::fromUtf8(rawValue(section).data()), suffix));
        ASSERT_EQ(image.size(), QSize(780, 540));
        EXPECT_EQ(image.pixelColor(300, 4), toQColor(Theme::header)) << "header";
        EXPECT_EQ(image.pixelColor(3, 300), toQColor(Theme::background)) << "section list";
        EXPECT_EQ(image.pixelColor(215, 480), toQColor(Theme::panel)) << "content";
        EXPECT_EQ(image.pixelColor(300, 536), toQColor(Theme::header)) << "footer";
        for (const auto* row : sheet.rows()) {
            EXPECT_GE(row->height(), row->heightForWidth(row->width()))
                << "a wrapped title is cut: " << row->text().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpManualSheetPicture,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en));

} // namespace
} // namespace quarry
