#include "core/model/target_file_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"

namespace quarry {
namespace {

using Lines = std::vector<TargetFileParser::InvalidLine>;
using Targets = std::vector<std::string>;

std::string singles(int count, std::uint32_t first) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            line += ',';
        }
        const std::uint32_t v = first + static_cast<std::uint32_t>(i);
        line += std::to_string(v >> 24) + '.' + std::to_string((v >> 16) & 255) + '.' +
                std::to_string((v >> 8) & 255) + '.' + std::to_string(v & 255);
    }
    return line;
}

TEST(TargetFileParser, MixedFileSortedAndMerged) {
    const auto result = TargetFileParser::parseText("# office\n\n192.168.1.10, 192.168.1.11\r\n"
                                                    "10.0.0.0/30\n10.0.0.1-10.0.0.3\n");
    EXPECT_EQ(result.targets,
              (Targets{"10.0.0.1", "10.0.0.2", "10.0.0.3", "192.168.1.10", "192.168.1.11"}));
    EXPECT_TRUE(result.invalidLines.empty());
    EXPECT_EQ(result.parsedTokenCount, 4);
}

TEST(TargetFileParser, RefusedEntriesKeepTheirLineAndTheRestIsRead) {
    struct Case {
        const char* name;
        std::string text;
        Lines invalid;
        int accepted;
    };
    const Case cases[] = {
        {"name on line 4",
         "10.0.0.1\n10.0.0.2\n10.0.0.3\n10.0.0.4, printer.lan ,10.0.0.5\n",
         {{4, "printer.lan"}},
         5},
        {"empty lines are not counted", "10.0.0.1\n\n\nbogus\n", {{2, "bogus"}}, 1},
        {"blank lines are counted", "10.0.0.1\n  \nbogus\n", {{3, "bogus"}}, 1},
        {"no comment after a target", "10.0.0.1 # router\n", {{1, "10.0.0.1 # router"}}, 0},
        {"unicode line breaks",
         "a\xC2\x85"
         "b\xE2\x80\xA8"
         "c\xE2\x80\xA9"
         "d\vf\fg",
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "f"}, {6, "g"}},
         0},
        {"empty pieces", ",, ,10.0.0.1,", {}, 1},
        {"comments only", "# a\n\n   # b\n", {}, 0},
        {"binary bytes",
         std::string("\x00\x01\xff,10.0.0.1", 12),
         {{1, std::string("\x00\x01\xff", 3)}},
         1},
    };
    for (const auto& c : cases) {
        const auto result = TargetFileParser::parseText(c.text);
        EXPECT_EQ(result.invalidLines, c.invalid) << c.name;
        EXPECT_EQ(result.parsedTokenCount, c.accepted) << c.name;
    }
}

TEST(TargetFileParser, BlocksAreRefusedPastTheLimitSinglesAreNot) {
    const auto result = TargetFileParser::parseText(
        "10.0.0.0/15\n10.0.0.0/16\n10.1.0.0/30\n10.1.0.0/29\n192.168.0.1\n");
    EXPECT_EQ(result.invalidLines, (Lines{{1, "10.0.0.0/15"}, {4, "10.1.0.0/29"}}));
    EXPECT_EQ(result.parsedTokenCount, 3);
    EXPECT_EQ(result.targets.size(), 65'537u);
    EXPECT_EQ(result.targets.back(), "192.168.0.1");
}

TEST(TargetFileParser, LineThatCrossesTheLimitIsKeptWholeAndEndsTheFile) {
    const auto result = TargetFileParser::parseText(singles(70'000, 0x0A000000) + "\n10.200.0.1\n");
    EXPECT_EQ(result.targets.size(), 70'000u);
    EXPECT_EQ(result.parsedTokenCount, 70'000);
    EXPECT_EQ(result.targets.front(), "10.0.0.0");
}

TEST(TargetFileParser, HostileInputStaysLinear) {
    // A million junk lines and a one-megabyte line: every entry is refused, nothing explodes.
    std::string lines;
    for (int i = 0; i < 1'000'000; ++i) {
        lines += "x\n";
    }
    const auto many = TargetFileParser::parseText(lines);
    EXPECT_EQ(many.invalidLines.size(), 1'000'000u);
    EXPECT_EQ(many.invalidLines.back().lineNumber, 1'000'000);

    const auto wide = TargetFileParser::parseText(std::string(1 << 20, '9'));
    ASSERT_EQ(wide.invalidLines.size(), 1u);
    EXPECT_TRUE(wide.targets.empty());

    const auto huge = TargetFileParser::parseText("0.0.0.0/0\n0.0.0.0-255.255.255.255\n");
    EXPECT_EQ(huge.invalidLines.size(), 2u);
}

class TargetFile : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/quarrymap-targets-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path m_folder;
};

TEST_F(TargetFile, ReadsUtf8AndRefusesEverythingElse) {
    const auto ok = TargetFileParser::parse(write("targets.csv", "\xEF\xBB\xBF"
                                                                 "10.0.0.1\r\n10.0.0.2\r\n"));
    ASSERT_TRUE(ok.hasValue());
    EXPECT_EQ(ok->targets, (Targets{"10.0.0.1", "10.0.0.2"}));
    EXPECT_TRUE(ok->invalidLines.empty());

    MemoryPreferencesStore store;
    Localization::set(AppLanguage::en, store, false);
    const auto latin1 = TargetFileParser::parse(write("latin1.txt", "10.0.0.1 caf\xe9\n"));
    ASSERT_FALSE(latin1.hasValue());
    EXPECT_EQ(latin1.error().kind(), TargetFileParser::ParseError::Kind::unreadable);
    EXPECT_EQ(latin1.error().description(), "Could not read latin1.txt.");

    const auto missing = TargetFileParser::parse(m_folder / "missing.txt");
    ASSERT_FALSE(missing.hasValue());
    Localization::set(AppLanguage::fr, store, false);
    EXPECT_EQ(missing.error().description(), "Impossible de lire missing.txt.");
    EXPECT_FALSE(TargetFileParser::parse(m_folder).hasValue());
    EXPECT_EQ(TargetFileParser::ParseError::noTargets().description(),
              "Le fichier ne contient aucune adresse IP, CIDR ou plage valide.");
}

} // namespace
} // namespace quarry
