#include "core/text/unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using quarry::text::canonicallyEqual;
using quarry::text::withoutCutCharacter;

TEST(UnicodeText, TextsAreEqualUnderTheirCanonicalForm) {
    const std::string longText(1 << 20, 'a');
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},
        {"host", "host", true},
        {"host", "Host", false},
        {longText, longText, true},
        {longText, std::string_view(longText).substr(1), false},
        {"caf\xC3\xA9", "cafe\xCC\x81", true}, // é composed and decomposed
        {"caf\xC3\xA9", "caf\xC3\xA8", false}, // é and è, both composed
        {"\xC3\x85", "\xE2\x84\xAB", true},    // Å and the ångström sign
        {"a\xFF", "a\xFE", true},              // ill-formed: both read as U+FFFD
        {"a\xFF", "a\xEF\xBF\xBD", true},      // ill-formed and U+FFFD itself
        {"a\xFF", "a", false},
    };
    for (const auto& [a, b, equal] : cases) {
        EXPECT_EQ(canonicallyEqual(a, b), equal) << testing::PrintToString(a.substr(0, 16)) << " "
                                                 << testing::PrintToString(b.substr(0, 16));
        EXPECT_EQ(canonicallyEqual(b, a), equal);
    }
}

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
