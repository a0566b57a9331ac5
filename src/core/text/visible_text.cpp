#include "core/text/visible_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace quarry::text {

namespace {

constexpr std::string_view ellipsis = "…";

std::string utf8(UChar32 c) {
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c); // a code point below U+2500 needs at most 3 bytes
    return std::string(bytes, static_cast<std::size_t>(length));
}

std::string escaped(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Characters a reader would not see, or that would change how the rest reads.
bool isHidden(UChar32 c) {
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
        return true;
    default:
        return false;
    }
}

// How the character at the start of `text` is shown, and how many bytes it takes.
std::string shownCharacter(std::string_view text, std::int32_t& length) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 4));
    std::int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, i, size, c);
    length = i;
    if (c < 0) {
        length = 1; // each byte of a bad sequence on its own
        return escaped("\\x%02X", bytes[0]);
    }
    if (c < 0x20) {
        return utf8(0x2400 + c); // ␀ … ␟
    }
    if (c == 0x7F) {
        return utf8(0x2421); // ␡
    }
    if (isHidden(c)) {
        return escaped(c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
    }
    return std::string(text.substr(0, static_cast<std::size_t>(length)));
}

std::size_t characterCount(std::string_view shown) {
    std::size_t count = 0;
    for (const char b : shown) {
        count += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    }
    return count;
}

} // namespace

std::string visibleText(std::string_view text, std::size_t maxCharacters) {
    std::string out;
    std::size_t characters = 0;
    std::size_t lastFit = 0; // the output's size while it still leaves room for the ellipsis
    while (!text.empty()) {
        std::int32_t length = 0;
        const std::string piece = shownCharacter(text, length);
        text.remove_prefix(static_cast<std::size_t>(length));
        characters += characterCount(piece);
        if (characters > maxCharacters) {
            out.resize(lastFit);
            out += ellipsis;
            return out;
        }
        out += piece;
        if (characters + 1 <= maxCharacters) {
            lastFit = out.size();
        }
    }
    return out;
}

} // namespace quarry::text
