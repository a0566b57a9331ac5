#include "core/text/count_text.h"

#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace quarry {
namespace {

struct CountCase {
    long long value;
    const char* singular;
    std::optional<std::string_view> plural;
    const char* expected;
};

TEST(FormatCount, SingularBelowTwoElsePluralOrS) {
    const std::vector<CountCase> cases{
        {0, "cible", std::nullopt, "0 cible"},
        {1, "target", std::nullopt, "1 target"},
        {-3, "appareil", std::nullopt, "-3 appareil"},
        {2, "target", std::nullopt, "2 targets"},
        {1234567, "device", std::nullopt, "1234567 devices"},
        {2, "cheval", std::string_view("chevaux"), "2 chevaux"},
        {1, "cheval", std::string_view("chevaux"), "1 cheval"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format::count(c.value, c.singular, c.plural), c.expected) << c.value;
    }
}

// Alerts group thousands as sentences do: a space in French, a comma in English.
TEST(FormatGrouped, ThousandsInTheLanguagesWay) {
    const struct {
        long long value;
        const char* french;
        const char* english;
    } cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1\u00A0000", "1,000"},
        {944158, "944\u00A0158", "944,158"},
        {-65536, "-65\u00A0536", "-65,536"},
        {std::numeric_limits<long long>::min(),
         "-9\u00A0223\u00A0372\u00A0036\u00A0854\u00A0775\u00A0808", "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) {
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(Format::grouped(c.value), c.french);
        LanguageGuard english(AppLanguage::en);
        EXPECT_EQ(Format::grouped(c.value), c.english);
    }
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(Format::groupedCount(944158, "étiquette"), "944\u00A0158 étiquettes");
    EXPECT_EQ(Format::groupedCount(1, "étiquette"), "1 étiquette");
    LanguageGuard english(AppLanguage::en);
    EXPECT_EQ(Format::groupedCount(944158, "label"), "944,158 labels");
}

} // namespace
} // namespace quarry
