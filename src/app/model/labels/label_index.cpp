#include "app/model/labels/label_index.h"

#include "core/model/host.h"

namespace quarry {

std::size_t LabelIndex::TextHash::operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
}

LabelIndex::LabelIndex(const LabelTable& table) : m_table(table) {
    // The table is in code-point order, so the first written form seen is the smallest.
    for (const auto& [key, text] : table) {
        // Most keys are canonical already, as the engine writes them: no need to parse those.
        std::string canonical;
        if (MACAddress::isCanonical(key)) {
            canonical = key;
        } else if (const auto mac = MACAddress::parse(key)) {
            canonical = mac->canonical();
        } else {
            continue;
        }
        const auto [slot, inserted] = m_byMac.try_emplace(std::move(canonical), text);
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
        if (!MACAddress::isCanonical(canonical)) {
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

void LabelIndex::followEdit(const Host& host) {
    const auto mac = host.mac ? MACAddress::parse(*host.mac) : std::nullopt;
    if (!mac) {
        return;
    }
    // The edit left the MAC under its canonical key alone, if labelled at all.
    std::string canonical = mac->canonical();
    m_byMac.erase(canonical);
    if (const auto it = m_table.find(canonical); it != m_table.end()) {
        m_byMac.emplace(std::move(canonical), it->second);
    }
}

std::optional<std::string_view> LabelIndex::find(const Host& host) const {
    return find(host.mac, host.ip);
}

} // namespace quarry
