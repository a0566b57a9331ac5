#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

// The key/value pairs of a DNS-SD TXT record (RFC 6763 section 6). Keys compare without regard
// to ASCII case and only the first occurrence of a key counts, as the RFC asks of clients.
class TxtRecord {
public:
    struct Entry {
        std::string key;
        std::optional<std::string> value; // absent for a bare "key" without "="

        bool operator==(const Entry&) const = default;
    };

    TxtRecord() = default;
    // From the character-strings of a TXT rdata; strings without a key are ignored.
    static TxtRecord fromStrings(const std::vector<std::string>& strings);

    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* find(std::string_view key) const;
    // The value of a key when it is present, non-empty and valid UTF-8 text.
    std::optional<std::string> text(std::string_view key) const;

    bool operator==(const TxtRecord&) const = default;

private:
    std::vector<Entry> m_entries;
};

} // namespace quarry
