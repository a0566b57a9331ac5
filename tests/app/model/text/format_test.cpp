#include "app/model/text/format.h"

#include "support/language_guard.h"
#include "support/locale_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quarry {
namespace {

struct LatencyCase {
    std::optional<double> value;
    const char* french;
    const char* english;
};

const std::vector<LatencyCase>& latencyCases() {
    static const std::vector<LatencyCase> cases{
        {std::nullopt, "—", "—"},
        {std::numeric_limits<double>::infinity(), "—", "—"},
        {-std::numeric_limits<double>::infinity(), "—", "—"},
        {std::nan(""), "—", "—"},
        {0.42, "0,4 ms", "0.4 ms"},
        {0.0, "0,0 ms", "0.0 ms"},
        {9.5, "9,5 ms", "9.5 ms"},
        // Rounds up to ten but keeps the one-decimal form of values below ten.
        {9.96, "10,0 ms", "10.0 ms"},
        {10.0, "10 ms", "10 ms"},
        {123.6, "124 ms", "124 ms"},
        {4321.0, "4321 ms", "4321 ms"},
    };
    return cases;
}

void expectLatencies() {
    for (const auto& c : latencyCases()) {
        const std::string shown = c.value ? std::to_string(*c.value) : "none";
        {
            LanguageGuard french(AppLanguage::fr);
            EXPECT_EQ(Format::latency(c.value), c.french) << shown;
        }
        {
            LanguageGuard english(AppLanguage::en);
            EXPECT_EQ(Format::latency(c.value), c.english) << shown;
        }
    }
}

TEST(FormatLatency, SeparatorFollowsTheLanguage) {
    expectLatencies();
}

// The C library's locale may have a decimal comma once Qt has read the environment: the
// separator must still come from the language alone.
TEST(FormatLatency, IgnoresTheProcessLocale) {
    FrenchLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << locale.why();
    }
    expectLatencies();
}

struct DurationCase {
    double seconds;
    const char* french;
    const char* english;
};

void expectDurations() {
    const std::vector<DurationCase> cases{
        {0.0, "0,0 s", "0.0 s"},
        {-3.0, "0,0 s", "0.0 s"},
        {4.25, "4,2 s", "4.2 s"},
        {59.94, "59,9 s", "59.9 s"},
        // Rounds to sixty but stays in the seconds form below sixty.
        {59.96, "60,0 s", "60.0 s"},
        {60.0, "1:00", "1:00"},
        {65.9, "1:05", "1:05"},
        {900.0, "15:00", "15:00"},
        {std::nan(""), "", ""},
    };
    for (const auto& c : cases) {
        {
            LanguageGuard french(AppLanguage::fr);
            EXPECT_EQ(Format::duration(c.seconds), c.french) << c.seconds;
        }
        {
            LanguageGuard english(AppLanguage::en);
            EXPECT_EQ(Format::duration(c.seconds), c.english) << c.seconds;
        }
    }
}

TEST(FormatDuration, SecondsBelowAMinuteThenMinutes) {
    expectDurations();
}

TEST(FormatDuration, IgnoresTheProcessLocale) {
    FrenchLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << locale.why();
    }
    expectDurations();
}

struct TtlCase {
    std::optional<int> ttl;
    std::optional<std::string> french;
    std::optional<std::string> english;
};

TEST(FormatTtlHint, BandsAtTheirEdges) {
    const std::string unix64 = "Unix / Apple / Linux (TTL 64)";
    const std::vector<TtlCase> cases{
        {std::nullopt, std::nullopt, std::nullopt},
        {-1, "TTL -1", "TTL -1"},
        {59, "TTL 59", "TTL 59"},
        {60, "Unix / Apple / Linux (TTL 60)", "Unix / Apple / Linux (TTL 60)"},
        {64, unix64, unix64},
        {65, "TTL 65", "TTL 65"},
        {119, "TTL 119", "TTL 119"},
        {120, "Windows (TTL 120)", "Windows (TTL 120)"},
        {128, "Windows (TTL 128)", "Windows (TTL 128)"},
        {129, "TTL 129", "TTL 129"},
        {249, "TTL 249", "TTL 249"},
        {250, "Équipement réseau (TTL 250)", "Network gear (TTL 250)"},
        {255, "Équipement réseau (TTL 255)", "Network gear (TTL 255)"},
        {256, "TTL 256", "TTL 256"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.ttl ? std::to_string(*c.ttl) : "none";
        {
            LanguageGuard french(AppLanguage::fr);
            EXPECT_EQ(Format::ttlHint(c.ttl), c.french) << shown;
        }
        {
            LanguageGuard english(AppLanguage::en);
            EXPECT_EQ(Format::ttlHint(c.ttl), c.english) << shown;
        }
    }
}

} // namespace
} // namespace quarry
