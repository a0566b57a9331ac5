#include "core/text/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace quarry::text {

namespace {

// Decodes the code point starting at `i`; returns a negative value for an invalid sequence.
UChar32 decodeAt(std::string_view s, std::int32_t& i) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), i, static_cast<std::int32_t>(s.size()),
            c);
    return c;
}

// The code point that ends just before `end`, or a negative value; moves `end` to its start.
UChar32 decodeBefore(std::string_view s, std::int32_t& end) {
    UChar32 c;
    U8_PREV(reinterpret_cast<const std::uint8_t*>(s.data()), 0, end, c);
    return c;
}

icu::UnicodeString toUnicode(std::string_view text) {
    // fromUTF8 replaces ill-formed sequences with U+FFFD.
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isValidUtf8(std::string_view bytes) {
    std::int32_t i = 0;
    const auto size = static_cast<std::int32_t>(bytes.size());
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    while (i < size) {
        if (decodeAt(bytes, i) < 0) {
            return false;
        }
    }
    return true;
}

std::string_view withoutCutCharacter(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        return bytes;
    }
    auto length = static_cast<std::int32_t>(bytes.size());
    U8_TRUNCATE_IF_INCOMPLETE(reinterpret_cast<const std::uint8_t*>(bytes.data()), 0, length);
    return bytes.substr(0, static_cast<std::size_t>(length));
}

std::string_view trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return text.substr(text.size());
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string_view trimWhitespace(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        return text;
    }
    std::int32_t begin = 0;
    const auto size = static_cast<std::int32_t>(text.size());
    while (begin < size) {
        std::int32_t next = begin;
        const UChar32 c = decodeAt(text, next);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        begin = next;
    }
    std::int32_t end = size;
    while (end > begin) {
        std::int32_t previous = end;
        const UChar32 c = decodeBefore(text, previous);
        if (c < 0 || !u_isUWhiteSpace(c) || previous < begin) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::string toLower(std::string_view text) {
    icu::UnicodeString s = toUnicode(text);
    s.toLower(icu::Locale::getRoot());
    return toUtf8(s);
}

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    const icu::UnicodeString normalized = normalizer->normalize(toUnicode(text), status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    return toUtf8(normalized);
}

namespace {

// Whether nfc(text) would give the text back: well-formed (nfc replaces what is not) and
// normalised already. Tells most texts, ASCII above all, without the copies nfc makes.
bool isOwnNfc(std::string_view text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return true;
    }
    if (text.size() > static_cast<std::size_t>(INT32_MAX) || !isValidUtf8(text)) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return false;
    }
    const bool normalized = normalizer->isNormalizedUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), status);
    return U_SUCCESS(status) && normalized;
}

} // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    // Two texts that are their own normal form are equivalent only when equal.
    if (isOwnNfc(a) && isOwnNfc(b)) {
        return false;
    }
    return nfc(a) == nfc(b);
}

} // namespace quarry::text
