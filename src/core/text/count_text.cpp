#include "core/text/count_text.h"

#include "core/text/localized_text.h"

namespace quarry::Format {

namespace {

// The singular below 2 (0 and negative counts included), else the plural given, else the
// singular with an "s".
std::string noun(long long value, std::string_view singular,
                 std::optional<std::string_view> plural) {
    if (value < 2) {
        return std::string(singular);
    }
    return plural ? std::string(*plural) : std::string(singular) + "s";
}

} // namespace

std::string count(long long value, std::string_view singular,
                  std::optional<std::string_view> plural) {
    return std::to_string(value) + " " + noun(value, singular, plural);
}

std::string grouped(long long value) {
    const std::string digits = std::to_string(value);
    const std::size_t first = value < 0 ? 1 : 0; // after the sign
    // French groups with a space that never breaks a number across two lines.
    const std::string separator = L("\u00A0", ",");
    std::string text = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        if (i > first && (digits.size() - i) % 3 == 0) {
            text += separator;
        }
        text += digits[i];
    }
    return text;
}

std::string groupedCount(long long value, std::string_view singular,
                         std::optional<std::string_view> plural) {
    return grouped(value) + " " + noun(value, singular, plural);
}

} // namespace quarry::Format
