#include "app/bonjour/txt_record.h"

#include "core/text/ascii_case.h"
#include "core/text/unicode_text.h"

#include <algorithm>
#include <set>

namespace quarry {

TxtRecord TxtRecord::fromStrings(const std::vector<std::string>& strings) {
    TxtRecord record;
    // A peer controls the keys: a tree keeps the duplicate check at O(log n) each, where a scan of
    // the entries would make thousands of keys cost millions of comparisons (and a hash of fixed
    // seed could be flooded).
    std::set<std::string, std::less<>> seen;
    for (const auto& s : strings) {
        const auto eq = s.find('=');
        std::string key = s.substr(0, eq);
        if (key.empty() || !seen.insert(text::asciiLowered(key)).second) {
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
        if (text::equalsIgnoringAsciiCase(e.key, key)) {
            return &e;
        }
    }
    return nullptr;
}

std::optional<std::string> TxtRecord::text(std::string_view key) const {
    const Entry* e = find(key);
    if (e == nullptr || !e->value || e->value->empty() || !text::isValidUtf8(*e->value)) {
        return std::nullopt;
    }
    return e->value;
}

} // namespace quarry
