#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quarry {

// The natural, case-insensitive order of MAC texts (TextCollation::naturalOrder) without the
// collator, for the common written form: six groups of two hexadecimal digits joined by ":".
// The collation reads such a text as a run of tokens, separators before numbers before
// letters, digit runs by value; the key below spells those tokens as bytes, so comparing keys
// byte by byte gives the collation's order, equal keys included. Collating tens of thousands
// of MACs through ICU costs far more than this.
namespace MacTextOrder {

// Six groups of at most two tokens of two bytes, and five separators; unused bytes are zero,
// which sorts before every token, as the end of a text does.
using Key = std::array<unsigned char, 29>;

// The key of a text of that form, either case; nothing for any other text.
std::optional<Key> key(std::string_view text);

} // namespace MacTextOrder
} // namespace quarry
