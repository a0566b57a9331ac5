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

} // namespace
} // namespace quarry
