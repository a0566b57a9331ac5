#pragma once

#include <string>
#include <string_view>

// Unicode-aware text rules shared by the engine. All texts are UTF-8; invalid sequences are
// never dropped silently: the trimmers treat them as non-space, the converters replace them
// with U+FFFD.
namespace quarry::text {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// `bytes` without the UTF-8 sequence cut off at its end (valid so far but incomplete), as left
// by a read that stops at a byte limit; anything else stays.
std::string_view withoutCutCharacter(std::string_view bytes);

// The value of an ASCII hexadecimal digit (either case), or -1.
int hexDigitValue(char c);

// Removes ASCII spaces and horizontal tabs at both ends (line breaks stay).
std::string_view trimSpacesAndTabs(std::string_view text);

// Removes every Unicode white-space character (White_Space property: spaces, tabs, line
// breaks, no-break space, U+2028, ...) at both ends.
std::string_view trimWhitespace(std::string_view text);

// Full Unicode lower-casing with the root locale ("FRANÇAIS" -> "français").
std::string toLower(std::string_view text);

// Canonical composition (NFC), so precomposed and decomposed accents compare equal.
std::string nfc(std::string_view text);

// Equality by canonical equivalence: case and accents count, composition does not.
bool canonicallyEqual(std::string_view a, std::string_view b);

} // namespace quarry::text
