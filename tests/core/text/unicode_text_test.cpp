#include "core/text/unicode_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using quarry::text::withoutCutCharacter;

TEST(UnicodeText, ACharacterCutAtTheEndIsDroppedAndNothingElse) {
    struct Case {
        std::string_view bytes;
        std::string_view kept;
    };
    const Case cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"ab\xC3\xA9", "ab\xC3\xA9"}, // é, whole
        {"ab\xC3", "ab"},             // é, first byte only
        {"ab\xE2\x82", "ab"},         // €, two of three bytes
        {"ab\xF0\x9F\x98", "ab"},     // an emoji, three of four bytes
        {"ab\xF0\x9F\x98\x80", "ab\xF0\x9F\x98\x80"},
        {"ab\x80", "ab\x80"}, // a stray continuation byte is not a cut
        {"ab\xC0", "ab\xC0"}, // never valid: left for the validity check
    };
    for (const auto& [bytes, kept] : cases) {
        EXPECT_EQ(withoutCutCharacter(bytes), kept) << testing::PrintToString(bytes);
    }
}

} // namespace
