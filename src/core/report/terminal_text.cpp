#include "core/report/terminal_text.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>

namespace quarry::TerminalText {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

bool isPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b < 0x7F;
    });
}

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 when there is none.
std::size_t sequenceLength(std::string_view s, char32_t& cp) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    unsigned char lead = b(0);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF && cont(1)) {
        cp = ((lead & 0x1Fu) << 6) | (b(1) & 0x3Fu);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF && cont(1) && cont(2)) {
        cp = ((lead & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        cp = ((lead & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) |
             (b(3) & 0x3Fu);
        if (cp < 0x10000 || cp > 0x10FFFF)
            return 0;
        return 4;
    }
    return 0;
}

struct CharacterIterator {
    UBreakIterator* iterator = nullptr;
    CharacterIterator() {
        UErrorCode status = U_ZERO_ERROR;
        iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status))
            iterator = nullptr;
    }
    ~CharacterIterator() {
        if (iterator)
            ubrk_close(iterator);
    }
};

} // namespace

bool isLayout(char32_t c) {
    return c == '\t' || c == '\n' || c == '\r';
}

std::string printable(std::string_view text, bool keepLayout) {
    if (isPrintable(text, keepLayout))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp = 0;
        std::size_t len = sequenceLength(text, cp);
        if (len == 0) {
            out += kReplacement;
            text.remove_prefix(1);
            continue;
        }
        bool control = (cp < 0x20 && !(keepLayout && isLayout(cp))) || (cp >= 0x7F && cp <= 0x9F);
        if (control)
            out += kReplacement;
        else
            out.append(text.substr(0, len));
        text.remove_prefix(len);
    }
    return out;
}

bool isPrintable(std::string_view text, bool keepLayout) {
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t len = sequenceLength(text.substr(i), cp);
        if (len == 0 || (cp < 0x20 && !(keepLayout && isLayout(cp))) || (cp >= 0x7F && cp <= 0x9F))
            return false;
        i += len;
    }
    return true;
}

std::size_t characterCount(std::string_view text) {
    if (isPlainAscii(text))
        return text.size();
    thread_local CharacterIterator characters;
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status) || characters.iterator == nullptr) {
        utext_close(ut);
        return text.size();
    }
    ubrk_setUText(characters.iterator, ut, &status);
    std::size_t count = 0;
    if (U_SUCCESS(status)) {
        ubrk_first(characters.iterator);
        while (ubrk_next(characters.iterator) != UBRK_DONE)
            ++count;
    }
    utext_close(ut);
    return U_SUCCESS(status) ? count : text.size();
}

} // namespace quarry::TerminalText
