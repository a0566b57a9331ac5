#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/mac_address.h"

namespace quarry {

struct Host;

// The label look-up of MACAddress::label, prepared once for many hosts: every key that parses
// as a MAC is indexed by its six bytes (the canonical key wins, else the smallest written
// form), so a look-up costs one MAC parse and two map searches instead of a pass over the
// table. It borrows the table: build a new index after the table changes.
class LabelIndex {
public:
    explicit LabelIndex(const LabelTable& table);

    // The same answer as MACAddress::label(table, mac, ip).
    std::optional<std::string_view> find(const std::optional<std::string>& mac,
                                         std::string_view ip) const;
    std::optional<std::string_view> find(const Host& host) const;
    bool empty() const { return m_table.empty(); }

private:
    const LabelTable& m_table;
    std::map<std::array<std::uint8_t, 6>, std::string_view> m_byMac;
};

} // namespace quarry
