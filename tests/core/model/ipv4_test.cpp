#include "core/model/ipv4.h"

#include <gtest/gtest.h>

namespace quarry {
namespace {

TEST(IPv4Reader, AcceptsAndRefusesDottedQuads) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"192.168.1.1", 0xC0A80101},
        {"1..2.3.4", 0x01020304},
        {".1.2.3.4", 0x01020304},
        {"1.2.3.4.", 0x01020304},
        {"010.0.0.1", 0x0A000001},
        {"+1.2.3.4", 0x01020304},
        {"-0.0.0.0000000000000000000001", 0x00000001},
        {"255.255.255.255", 0xFFFFFFFF},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"1.2.3.-1", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.+", std::nullopt},
        {"1.2.3.99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"::1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IPv4::uint32(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(IPv4::string(0), "0.0.0.0");
    EXPECT_EQ(IPv4::string(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(IPv4::string(0x0A000105), "10.0.1.5");
}

TEST(IPv4Reader, TellsPrivateAddresses) {
    for (const char* yes : {"172.16.0.1", "172.31.255.255", "169.254.10.1", "127.0.0.1",
                            "10.255.0.1", "192.168.0.1"}) {
        EXPECT_TRUE(IPv4::isPrivate(yes)) << yes;
    }
    for (const char* no : {"172.32.0.1", "172.15.255.255", "100.64.0.1", "8.8.8.8", "bogus"}) {
        EXPECT_FALSE(IPv4::isPrivate(no)) << no;
    }
}

TEST(ScanRangeParse, ReadsCidrDashAndSingleForms) {
    struct Case {
        const char* text;
        std::optional<std::pair<const char*, const char*>> bounds;
    };
    const Case cases[] = {
        {"192.168.1.0/24", std::pair{"192.168.1.1", "192.168.1.254"}},
        {"192.168.1.77/24", std::pair{"192.168.1.1", "192.168.1.254"}},
        {"10.0.0.0/30", std::pair{"10.0.0.1", "10.0.0.2"}},
        {"10.0.0.4/31", std::pair{"10.0.0.4", "10.0.0.5"}},
        {"10.0.0.7/32", std::pair{"10.0.0.7", "10.0.0.7"}},
        {"0.0.0.0/0", std::pair{"0.0.0.1", "255.255.255.254"}},
        {"10.0.0.0/+8", std::pair{"10.0.0.1", "10.255.255.254"}},
        {"10.0.0.1-10.0.0.9", std::pair{"10.0.0.1", "10.0.0.9"}},
        {"10.0.0.1 - 10.0.0.9", std::pair{"10.0.0.1", "10.0.0.9"}},
        {"10.0.0.5-10.0.0.5", std::pair{"10.0.0.5", "10.0.0.5"}},
        {"  10.0.0.5\t", std::pair{"10.0.0.5", "10.0.0.5"}},
        {"10.0.0.0/33", std::nullopt},
        {"10.0.0.0/", std::nullopt},
        {"10.0.0.0 /24", std::nullopt},
        {"10.0.0.0/-1", std::nullopt},
        {"10.0.0.9-10.0.0.1", std::nullopt},
        {"10.0.0.1-9", std::nullopt},
        {"10.0.0.1-10.0.0.2-10.0.0.3", std::nullopt},
        {"10.0.0.1\n", std::nullopt},
        {"bogus", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto range = ScanRange::parse(c.text);
        ASSERT_EQ(range.has_value(), c.bounds.has_value()) << c.text;
        if (range) {
            EXPECT_EQ(IPv4::string(range->lowerBound()), c.bounds->first) << c.text;
            EXPECT_EQ(IPv4::string(range->upperBound()), c.bounds->second) << c.text;
        }
    }
    EXPECT_EQ(ScanRange::parse("  10.0.0.5 ")->displayString(), "10.0.0.5");
    EXPECT_EQ(ScanRange::cidr("192.168.1.77/24")->displayString(), "192.168.1.77/24");
    EXPECT_EQ(ScanRange::cidr("0.0.0.0/0")->hostCount(), 4'294'967'294);
    EXPECT_NE(*ScanRange::parse("10.0.0.1-10.0.0.2"), *ScanRange::parse("10.0.0.0/30"));
}

TEST(ScanRangeParseAll, ReportsTheFirstInvalidPiece) {
    struct Case {
        const char* text;
        std::size_t ranges;
        std::optional<int> invalid;
    };
    const Case cases[] = {
        {"192.168.1.0/30, 10.0.0.5", 2, std::nullopt},
        {"10.0.0.1, bogus, 10.0.0.2", 1, 2},
        {"10.0.0.1,,bogus", 1, 2},
        {"10.0.0.1,   ,bogus", 1, 3},
        {"", 0, std::nullopt},
        {" \t ", 0, std::nullopt},
        {",,10.0.0.1,", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = ScanRange::parseAll(c.text);
        EXPECT_EQ(result.ranges.size(), c.ranges) << c.text;
        EXPECT_EQ(result.firstInvalidIndex, c.invalid) << c.text;
    }
}

TEST(ScanRangeExpansion, CountsOverlapsAndExpandsUniqueSorted) {
    const auto pair = ScanRange::parseAll("192.168.1.0/30, 10.0.0.5").ranges;
    EXPECT_EQ(ScanRange::uniqueAddresses(pair),
              (std::vector<std::string>{"10.0.0.5", "192.168.1.1", "192.168.1.2"}));

    const auto overlap = ScanRange::parseAll("10.0.0.0/24,10.0.0.0/25").ranges;
    EXPECT_EQ(ScanRange::totalHostCount(overlap), 380);
    EXPECT_EQ(ScanRange::uniqueAddresses(overlap).size(), 254u);

    const auto top = ScanRange::parseAll("255.255.255.254-255.255.255.255,255.255.255.255").ranges;
    EXPECT_EQ(ScanRange::uniqueAddresses(top),
              (std::vector<std::string>{"255.255.255.254", "255.255.255.255"}));

    // Counting never expands: four /0 blocks are counted at once.
    const auto huge = ScanRange::parseAll("0.0.0.0/0,0.0.0.0/0,0.0.0.0/0,0.0.0.0/0").ranges;
    EXPECT_EQ(ScanRange::totalHostCount(huge), 4 * 4'294'967'294LL);
    EXPECT_TRUE(ScanRange::parse("10.0.0.0/30")->contains(0x0A000002));
    EXPECT_FALSE(ScanRange::parse("10.0.0.0/30")->contains(0x0A000003));
}

TEST(ScanRangeParseAll, LongHostileInputStaysBounded) {
    // A megabyte of commas and junk: linear work, first piece refused at once.
    const std::string junk(1 << 20, ',');
    EXPECT_EQ(ScanRange::parseAll(junk + "x").firstInvalidIndex, 1);
    const std::string dots(1 << 20, '.');
    EXPECT_FALSE(IPv4::uint32(dots));
    EXPECT_FALSE(ScanRange::parse(std::string(1 << 20, '-')));
    EXPECT_FALSE(ScanRange::parse(std::string("\xff\xfe/24", 5)));
}

} // namespace
} // namespace quarry
