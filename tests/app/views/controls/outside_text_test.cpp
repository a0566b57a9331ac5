#include "app/views/controls/outside_text.h"

#include "support/shown_text.h"

#include <QAction>

#include <gtest/gtest.h>

namespace quarry {
namespace {

TEST(OutsideTextTest, ToolTipsShowTheTextAsWritten) {
    for (const QString& text :
         {QStringLiteral("<b>Acme</b>"), QStringLiteral("<img src=\"/etc/passwd\">"),
          QStringLiteral("Printer & Scanner <lab>"), QStringLiteral("line one\n<i>line two</i>"),
          QStringLiteral("nas")}) {
        EXPECT_EQ(shownToolTip(plainToolTip(text)).toStdString(), text.toStdString());
    }
}

TEST(OutsideTextTest, MenuEntriesKeepEveryAmpersand) {
    for (const QString& text :
         {QStringLiteral("R&D lab"), QStringLiteral("&&"), QStringLiteral("Lab &")}) {
        QAction entry(plainMenuText(text));
        // What the menu draws: the text with its mnemonic marks taken out.
        EXPECT_EQ(entry.iconText().toStdString(), text.toStdString());
    }
}

// A name of a saved scan may be megabytes long: only what a view can show is kept, never a
// part of a character, with an ellipsis when something was cut.
TEST(OutsideTextTest, LongTextsAreCutBeforeTheyAreShown) {
    const QString ellipsis(QChar(0x2026));
    const std::string huge(10u << 20, 'h');
    const QString shown = shownText(huge);
    EXPECT_EQ(shown.size(), kShownCharacters + 1);
    EXPECT_TRUE(shown.endsWith(ellipsis));
    EXPECT_EQ(plainToolTip(huge), shown);
    EXPECT_EQ(plainMenuText(huge), shown);

    const std::string exact(static_cast<std::size_t>(kShownCharacters), 'x');
    EXPECT_EQ(shownText(exact), QString::fromStdString(exact)) << "nothing to cut";

    // Four-byte characters (two UTF-16 units each) across the limit, from both kinds of text.
    std::string faces;
    for (int i = 0; i < 4 * kShownCharacters; ++i) {
        faces += "\U0001F600";
    }
    for (const QString& cut : {shownText(faces), shownText(QString::fromStdString(faces))}) {
        ASSERT_TRUE(cut.endsWith(ellipsis));
        const QString kept = cut.chopped(1);
        EXPECT_LE(kept.size(), kShownCharacters);
        EXPECT_EQ(kept.size() % 2, 0) << "no half of a character";
        EXPECT_TRUE(QString::fromStdString(faces).startsWith(kept));
    }
}

} // namespace
} // namespace quarry
