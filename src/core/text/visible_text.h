#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarry::text {

// How many characters of a name from outside a message shows at most: enough for a deep path,
// short enough for an alert.
inline constexpr std::size_t shownNameLength = 120;

// Text from a source that is not trusted (an archive's entry names), ready to be put in a
// message: control characters become their pictures ("\n" as "␊"), invisible format and
// direction characters (U+202E, U+200B, U+2028, ...) escapes such as "\u202E", bytes that are
// not UTF-8 escapes such as "\xFF", and a text longer than `maxCharacters` is cut there with
// "…". An escape is never cut in two.
std::string visibleText(std::string_view text, std::size_t maxCharacters = shownNameLength);

} // namespace quarry::text
