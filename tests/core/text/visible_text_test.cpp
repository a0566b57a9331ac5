#include "core/text/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quarry::text::visibleText;

TEST(VisibleText, HiddenCharactersShowAndLongTextsAreCut) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t max;
        std::string shown;
    };
    const Case cases[] = {
        {"plain and accented text stays", "Q.app/bin/état", 120, "Q.app/bin/état"},
        {"controls as their pictures", "a\nb\r\t\x7F", 120, "a␊b␍␉␡"},
        {"direction and invisible characters escaped", "evil\u202Etxt.exe\u200B\u2028", 120,
         "evil\\u202Etxt.exe\\u200B\\u2028"},
        {"a C1 control escaped", "a\u0085b", 120, "a\\u0085b"},
        {"bytes that are not UTF-8", "a\xFF\xC3(", 120, "a\\xFF\\xC3("},
        {"exactly the length: not cut", "abcde", 5, "abcde"},
        {"one more: cut with the ellipsis", "abcdef", 5, "abcd…"},
        {"counted in characters", "ééééé", 5, "ééééé"},
        {"an escape is not cut in two", "ab\u202Ecd", 7, "ab…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleText(c.text, c.max), c.shown);
    }
    EXPECT_EQ(visibleText(std::string(65000, 'a')), std::string(119, 'a') + "…");
}

} // namespace
