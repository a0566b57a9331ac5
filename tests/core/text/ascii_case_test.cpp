#include "core/text/ascii_case.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace quarry::text;
constexpr auto npos = std::string_view::npos;

TEST(AsciiCase, OnlyAsciiLettersFold) {
    EXPECT_EQ(asciiLowered("TXTVers=1 \xC3\x89T\xC3\x89"), "txtvers=1 \xC3\x89t\xC3\x89");
    EXPECT_TRUE(equalsIgnoringAsciiCase("_HTTP._tcp", "_http._TCP"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9")) << "É and é are other bytes";
    EXPECT_FALSE(equalsIgnoringAsciiCase("local", "local."));
}

TEST(AsciiCase, FindsALowerCaseNeedleFromAPosition) {
    struct Case {
        std::string_view text;
        std::string_view needle;
        std::size_t from;
        std::size_t found;
    };
    const Case cases[] = {
        {"<HTML><TITLE>x</Title>", "<title", 0, 6},
        {"<HTML><TITLE>x</Title>", "</title>", 13, 14},
        {"<title>a</title>", "<title", 1, npos},
        {"abc", "bc", 1, 1},
        {"abc", "bcd", 0, npos},
        {"abc", "", 3, 3},
        {"abc", "", 4, npos},
        {"abc", "c", 9, npos},
        {"", "", 0, 0},
    };
    for (const auto& [text, needle, from, found] : cases) {
        EXPECT_EQ(findIgnoringAsciiCase(text, needle, from), found)
            << testing::PrintToString(text) << " " << testing::PrintToString(needle) << " from "
            << from;
    }
}

} // namespace
