#include "app/headless/headless_scan_options.h"

#include <gtest/gtest.h>

#include "core/model/localization.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

using Args = std::vector<std::string>;

HeadlessScanOptions with(auto change) {
    HeadlessScanOptions options;
    change(options);
    return options;
}

struct AcceptedCase {
    const char* name;
    Args arguments;
    HeadlessScanOptions expected;
};

TEST(HeadlessScanOptions, AcceptsTheGrammar) {
    const AcceptedCase cases[] = {
        {"no argument gives the defaults", {}, {}},
        {"range, French profile alias, format",
         {"10.0.0.0/24", "--profile", "approfondi", "--format", "csv"},
         with([](auto& o) {
             o.range = "10.0.0.0/24";
             o.profile = ScanProfile::deep;
             o.format = "csv";
         })},
        {"rapide is quick", {"--profile", "rapide"}, with([](auto& o) {
             o.profile = ScanProfile::quick;
         })},
        {"a value is verbatim, even when it looks like an option",
         {"--output", "--quiet"},
         with([](auto& o) { o.output = "--quiet"; })},
        {"the last value wins", {"--input", "a.txt", "--input", "b.txt"}, with([](auto& o) {
             o.inputFile = "b.txt";
         })},
        {"ports are parsed, sorted and made distinct",
         {"--ports", "80,22,22,8000-8002"},
         with([](auto& o) {
             o.ports = std::vector<int>{22, 80, 8000, 8001, 8002};
         })},
        {"both banner flags, quiet", {"--fetch-banners", "--quiet", "--banners"}, with([](auto& o) {
             o.banners = true;
             o.quiet = true;
         })},
        {"an empty first positional is an empty range",
         {"", "--format", "ip-port"},
         with([](auto& o) {
             o.range = "";
             o.format = "ip-port";
         })},
        {"an unknown language is ignored", {"--lang", "xx", "10.0.0.1"}, with([](auto& o) {
             o.range = "10.0.0.1";
         })},
        {"range and input together", {"192.168.1.0/24", "--input", "list.txt"}, with([](auto& o) {
             o.range = "192.168.1.0/24";
             o.inputFile = "list.txt";
         })},
    };
    LanguageGuard english(AppLanguage::en);
    for (const auto& c : cases) {
        auto parsed = parseHeadlessScanOptions(c.arguments);
        ASSERT_TRUE(parsed.hasValue()) << c.name << ": " << parsed.error().message;
        EXPECT_EQ(*parsed, c.expected) << c.name;
    }
}

struct RejectedCase {
    Args arguments;
    const char* english;
    const char* french;
};

TEST(HeadlessScanOptions, RejectsWithTheMessageOfEachLanguage) {
    const RejectedCase cases[] = {
        {{"--output"}, "Option --output expects a value.", "L'option --output attend une valeur."},
        {{"10.0.0.1", "--lang"},
         "Option --lang expects a value.",
         "L'option --lang attend une valeur."},
        {{"--profile", "Deep"},
         "--profile: quick, standard, or deep.",
         "--profile : quick, standard ou deep."},
        {{"--profile", "fast"},
         "--profile: quick, standard, or deep.",
         "--profile : quick, standard ou deep."},
        {{"--ports", "0"},
         "--ports: e.g. 22,80,8000-8100.",
         "--ports : par exemple 22,80,8000-8100."},
        {{"--ports", "22,abc"},
         "--ports: e.g. 22,80,8000-8100.",
         "--ports : par exemple 22,80,8000-8100."},
        {{"--format", "JSON"},
         "--format: json, csv, txt, or ip-port.",
         "--format : json, csv, txt ou ip-port."},
        {{"-x"}, "Unknown option -x.", "Option inconnue -x."},
        {{"-"}, "Unknown option -.", "Option inconnue -."},
        {{"--help"}, "Unknown option --help.", "Option inconnue --help."},
        {{"10.0.0.1", "10.0.0.2"},
         "Unexpected argument \u201C10.0.0.2\u201D.",
         "Argument inattendu « 10.0.0.2 »."},
        {{"10.0.0.1", "10.0.0.1"},
         "Unexpected argument \u201C10.0.0.1\u201D.",
         "Argument inattendu « 10.0.0.1 »."},
    };
    for (AppLanguage language : {AppLanguage::en, AppLanguage::fr}) {
        LanguageGuard guard(language);
        for (const auto& c : cases) {
            auto parsed = parseHeadlessScanOptions(c.arguments);
            ASSERT_FALSE(parsed.hasValue()) << c.english;
            EXPECT_EQ(parsed.error().message, language == AppLanguage::en ? c.english : c.french);
        }
    }
}

TEST(HeadlessScanOptions, LanguageOptionsSwitchAtOnceAndTheLastValidOneGoverns) {
    LanguageGuard english(AppLanguage::en);
    // The switch happens before the rejected argument is read, so the error is French.
    auto parsed = parseHeadlessScanOptions(Args{"--lang=fr", "-AppleLanguage", "zz", "-q"});
    ASSERT_FALSE(parsed.hasValue());
    EXPECT_EQ(parsed.error().message, "Option inconnue -q.");

    parsed = parseHeadlessScanOptions(Args{"--lang", "fr", "--lang=en", "--lang", "xx", "-q"});
    ASSERT_FALSE(parsed.hasValue());
    EXPECT_EQ(parsed.error().message, "Unknown option -q.");
}

TEST(HeadlessScanOptions, UsageHasTwelveLinesWithDescriptionsInColumn38) {
    for (AppLanguage language : {AppLanguage::en, AppLanguage::fr}) {
        LanguageGuard guard(language);
        std::string usage = headlessScanUsage();
        ASSERT_FALSE(usage.ends_with("\n"));
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(usage.substr(start, end - start));
        }
        lines.push_back(usage.substr(start));
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_TRUE(lines[2].empty());
        EXPECT_TRUE(lines[10].empty());
        for (size_t i = 3; i <= 9; ++i) {
            EXPECT_TRUE(lines[i].starts_with("  --")) << lines[i];
            // Column 38 is byte 37: the option part is ASCII.
            EXPECT_EQ(lines[i][36], ' ') << lines[i];
            EXPECT_NE(lines[i][37], ' ') << lines[i];
        }
        EXPECT_EQ(lines[0], language == AppLanguage::en ? "Quarrymap --scan <range> [options]"
                                                        : "Quarrymap --scan <plage> [options]");
    }
}

} // namespace
} // namespace quarry
