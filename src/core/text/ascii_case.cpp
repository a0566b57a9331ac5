#include "core/text/ascii_case.h"

#include <algorithm>

namespace quarry::text {

std::string asciiLowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::size_t findIgnoringAsciiCase(std::string_view text, std::string_view lowerNeedle,
                                  std::size_t from) {
    if (from > text.size()) {
        return std::string_view::npos;
    }
    const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                   lowerNeedle.begin(), lowerNeedle.end(),
                                   [](char t, char n) { return asciiLower(t) == n; });
    if (found == text.end() && !lowerNeedle.empty()) {
        return std::string_view::npos;
    }
    return static_cast<std::size_t>(found - text.begin());
}

} // namespace quarry::text
