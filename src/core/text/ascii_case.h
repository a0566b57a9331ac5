#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Case rules for protocol words (DNS labels, TXT keys, HTML tags, digests): only 'A'-'Z' fold,
// every other byte, UTF-8 included, stays as it is.
namespace quarry::text {

// Inline: the searches call it once a byte.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLowered(std::string_view text);

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Where `lowerNeedle` (already lower-case) first stands in `text` at or after `from`, ignoring
// ASCII case; npos when it does not. An empty needle stands at `from`.
std::size_t findIgnoringAsciiCase(std::string_view text, std::string_view lowerNeedle,
                                  std::size_t from = 0);

} // namespace quarry::text
