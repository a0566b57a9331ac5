#include "app/views/key_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/language_guard.h"

namespace quarry {
namespace {

struct KeyCase {
    QString glyphs;
    QKeySequence sequence;
    const char* french;
    const char* english;
};

TEST(KeyText, ModifiersInLinuxOrderAndLanguage) {
    const std::vector<KeyCase> cases{
        {QStringLiteral("⌘P"), QKeySequence(Qt::CTRL | Qt::Key_P), "Ctrl+P", "Ctrl+P"},
        {QStringLiteral("⇧⌘R"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_R), "Ctrl+Maj+R",
         "Ctrl+Shift+R"},
        {QStringLiteral("⌥⌘I"), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_I), "Ctrl+Alt+I",
         "Ctrl+Alt+I"},
        {QStringLiteral("⌘,"), QKeySequence(Qt::CTRL | Qt::Key_Comma), "Ctrl+,", "Ctrl+,"},
        {QStringLiteral("⌘/"), QKeySequence(Qt::CTRL | Qt::Key_Slash), "Ctrl+/", "Ctrl+/"},
        {QStringLiteral("⌘k"), QKeySequence(Qt::CTRL | Qt::Key_K), "Ctrl+K", "Ctrl+K"},
    };
    for (const auto& c : cases) {
        {
            LanguageGuard french(AppLanguage::fr);
            EXPECT_EQ(keyTextFromGlyphs(c.glyphs), QString::fromUtf8(c.french))
                << c.glyphs.toStdString();
            EXPECT_EQ(keyText(c.sequence), QString::fromUtf8(c.french)) << c.french;
        }
        {
            LanguageGuard english(AppLanguage::en);
            EXPECT_EQ(keyTextFromGlyphs(c.glyphs), QString::fromUtf8(c.english))
                << c.glyphs.toStdString();
            EXPECT_EQ(keyText(c.sequence), QString::fromUtf8(c.english)) << c.english;
        }
    }
    EXPECT_TRUE(keyText(QKeySequence()).isEmpty());
}

// Keys named by a word read as French keyboards label them.
TEST(KeyText, NamedKeysInTheLanguage) {
    const struct {
        QKeySequence sequence;
        const char* french;
        const char* english;
    } cases[] = {
        {QKeySequence(Qt::Key_Return), "Entrée", "Enter"},
        {QKeySequence(Qt::CTRL | Qt::Key_Backspace), "Ctrl+Retour arrière", "Ctrl+Backspace"},
        {QKeySequence(Qt::Key_Escape), "Échap", "Esc"},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), "Maj+Suppr", "Shift+Del"},
        {QKeySequence(Qt::Key_F1), "F1", "F1"},
    };
    for (const auto& c : cases) {
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(keyText(c.sequence), QString::fromUtf8(c.french));
        LanguageGuard english(AppLanguage::en);
        EXPECT_EQ(keyText(c.sequence), QString::fromUtf8(c.english));
    }
}

} // namespace
} // namespace quarry
