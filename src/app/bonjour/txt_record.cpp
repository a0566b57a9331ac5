#include "app/bonjour/txt_record.h"

#include <algorithm>
#include <set>

namespace quarry {

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

TxtRecord TxtRecord::fromStrings(const std::vector<std::string>& strings) {
    TxtRecord record;
    // A peer controls the keys: a tree keeps the duplicate check at O(log n) each, where a scan of
    // the entries would make thousands of keys cost millions of comparisons (and a hash of fixed
    // seed could be flooded).
    std::set<std::string, std::less<>> seen;
    for (const auto& s : strings) {
        const auto eq = s.find('=');
        std::string key = s.substr(0, eq);
        if (key.empty() || !seen.insert(lowerAscii(key)).second) {
            continue;
        }
        std::optional<std::string> value;
        if (eq != std::string::npos) {
            value = s.substr(eq + 1);
        }
        record.m_entries.push_back({std::move(key), std::move(value)});
    }
    return record;
}

const TxtRecord::Entry* TxtRecord::find(std::string_view key) const {
    for (const auto& e : m_entries) {
        if (equalsIgnoringAsciiCase(e.key, key)) {
            return &e;
        }
    }
    return nullptr;
}

std::optional<std::string> TxtRecord::text(std::string_view key) const {
    const Entry* e = find(key);
    if (e == nullptr || !e->value || e->value->empty() || !isValidUtf8(*e->value)) {
        return std::nullopt;
    }
    return e->value;
}

} // namespace quarry
