#include "app/model/label_index.h"

#include "core/model/host.h"

namespace quarry {

LabelIndex::LabelIndex(const LabelTable& table) : m_table(table) {
    // The table is in code-point order, so the first written form seen is the smallest.
    for (const auto& [key, text] : table) {
        const auto mac = MACAddress::parse(key);
        if (!mac) {
            continue;
        }
        const auto [slot, inserted] = m_byMac.try_emplace(mac->bytes(), text);
        if (!inserted && key == mac->canonical()) {
            slot->second = text;
        }
    }
}

std::optional<std::string_view> LabelIndex::find(const std::optional<std::string>& mac,
                                                 std::string_view ip) const {
    if (m_table.empty()) {
        return std::nullopt;
    }
    if (const auto parsed = mac ? MACAddress::parse(*mac) : std::nullopt) {
        if (const auto it = m_byMac.find(parsed->bytes()); it != m_byMac.end()) {
            return it->second;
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
