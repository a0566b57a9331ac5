#include "app/model/run/scan_settings.h"

#include "support/language_guard.h"

#include <gtest/gtest.h>

namespace quarry {
namespace {

bool notScanning() {
    return false;
}

// --- Targets -----------------------------------------------------------------------------

struct TargetCase {
    const char* name;
    const char* range;
    std::vector<std::string> addresses; // empty: the error below
    const char* english;
    const char* french;
};

TEST(ScanSettingsTargets, ResolvesRangesOrExplainsWhyNot) {
    const std::vector<TargetCase> cases = {
        {"overlap", "10.0.0.1-10.0.0.3, 10.0.0.2", {"10.0.0.1", "10.0.0.2", "10.0.0.3"}, "", ""},
        {"blank",
         "   ",
         {},
         "Enter an address range (e.g. 192.168.1.0/24).",
         "Saisissez une plage d'adresses (par ex. 192.168.1.0/24)."},
        {"only commas",
         " , ,",
         {},
         "Enter an address range (e.g. 192.168.1.0/24).",
         "Saisissez une plage d'adresses (par ex. 192.168.1.0/24)."},
        {"second item bad",
         "10.0.0.1, nonsense",
         {},
         "Invalid range (item 2). Examples: 10.0.0.0/24, 192.168.1.50-192.168.1.100",
         "Plage invalide (élément 2). Exemples : 10.0.0.0/24, 192.168.1.50-192.168.1.100"},
        // The count in plain digits, as the command line's bound is not.
        {"65,537 addresses",
         "10.0.0.0-10.1.0.0",
         {},
         "Range too large (65537 addresses). Narrow or split it.",
         "Plage trop grande (65537 adresses). Réduisez-la ou scindez-la."},
        {"two /8 blocks",
         "10.0.0.0/8, 11.0.0.0/8",
         {},
         "Range too large (33554428 addresses). Narrow or split it.",
         "Plage trop grande (33554428 adresses). Réduisez-la ou scindez-la."},
    };
    for (const auto& c : cases) {
        ScanSettings settings(notScanning);
        settings.setRangeInput(c.range);
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            LanguageGuard guard(language);
            const auto targets = settings.resolveTargets();
            if (!c.addresses.empty()) {
                ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(targets)) << c.name;
                EXPECT_EQ(std::get<std::vector<std::string>>(targets), c.addresses) << c.name;
                continue;
            }
            ASSERT_TRUE(std::holds_alternative<ScanSettings::TargetError>(targets)) << c.name;
            EXPECT_EQ(std::get<ScanSettings::TargetError>(targets).message,
                      language == AppLanguage::en ? c.english : c.french)
                << c.name;
        }
    }
}

TEST(ScanSettingsTargets, AcceptsExactly65536Addresses) {
    ScanSettings settings(notScanning);
    settings.setRangeInput("10.0.0.0-10.0.255.255");
    const auto targets = settings.resolveTargets();
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(targets));
    EXPECT_EQ(std::get<std::vector<std::string>>(targets).size(), 65'536u);
}

} // namespace
} // namespace quarry
