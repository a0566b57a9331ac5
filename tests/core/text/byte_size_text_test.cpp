#include "core/text/byte_size_text.h"

#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quarry {
namespace {

// Rounded up, so a size just past a bound never reads as the bound; whole mebibytes (every
// bound the messages name) read as they are.
TEST(MebibyteText, WholeMebibytesRoundedUpWithANoBreakSpace) {
    constexpr std::uint64_t mib = std::uint64_t{1} << 20;
    const struct {
        std::uint64_t bytes;
        const char* english;
    } cases[] = {
        {0, "0\u00A0MiB"},
        {1, "1\u00A0MiB"},
        {mib, "1\u00A0MiB"},
        {mib + 1, "2\u00A0MiB"},
        {128 * mib, "128\u00A0MiB"},
        {128 * mib + 1, "129\u00A0MiB"},
        {std::numeric_limits<std::uint64_t>::max(), "17592186044416\u00A0MiB"},
    };
    for (const auto& c : cases) {
        LanguageGuard english(AppLanguage::en);
        EXPECT_EQ(mebibyteText(c.bytes), c.english) << c.bytes;
    }
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(mebibyteText(64 * mib), "64\u00A0Mio");
}

} // namespace
} // namespace quarry
