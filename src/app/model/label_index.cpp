#include "app/model/label_index.h"

#include "core/model/host.h"

namespace quarry {
namespace {

bool isLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// "0a:1b:2c:3d:4e:5f" other than all zeros: what MACAddress::canonical() would give back.
bool isCanonicalMac(std::string_view text) {
    if (text.size() != 17) {
        return false;
    }
    bool allZero = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2) {
            if (text[i] != ':') {
                return false;
            }
        } else if (!isLowerHexDigit(text[i])) {
            return false;
        } else {
            allZero = allZero && text[i] == '0';
        }
    }
    return !allZero;
}

} // namespace

std::size_t LabelIndex::TextHash::operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
}

LabelIndex::LabelIndex(const LabelTable& table) : m_table(table) {
    // The table is in code-point order, so the first written form seen is the smallest.
    for (const auto& [key, text] : table) {
        const auto mac = MACAddress::parse(key);
        if (!mac) {
            continue;
        }
        const auto [slot, inserted] = m_byMac.try_emplace(mac->canonical(), text);
        if (!inserted && key == slot->first) {
            slot->second = text;
        }
    }
}

std::optional<std::string_view> LabelIndex::find(const std::optional<std::string>& mac,
                                                 std::string_view ip) const {
    if (m_table.empty()) {
        return std::nullopt;
    }
    if (mac && !m_byMac.empty()) {
        std::string parsedText;
        std::string_view canonical = *mac;
        if (!isCanonicalMac(canonical)) {
            const auto address = MACAddress::parse(*mac);
            parsedText = address ? address->canonical() : std::string();
            canonical = parsedText;
        }
        if (!canonical.empty()) {
            if (const auto it = m_byMac.find(canonical); it != m_byMac.end()) {
                return it->second;
            }
        }
    }
    if (const auto it = m_table.find(ip); it != m_table.end()) {
        return std::string_view(it->second);
    }
    return std::nullopt;
}

std::optional<std::string_view> LabelIndex::find(const Host& host) const {
    return find(host.mac, host.ip);
}

} // namespace quarry
