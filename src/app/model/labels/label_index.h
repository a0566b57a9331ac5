#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/model/mac_address.h"

namespace quarry {

struct Host;

// The label look-up of MACAddress::label, prepared once for many hosts: every key that parses
// as a MAC is indexed by its canonical text (the canonical key wins, else the smallest written
// form), so a look-up costs two hash searches instead of a pass over the table, and a MAC
// already in canonical form, as the engine stores them, is not even parsed. It borrows the
// table: build a new index after the table changes, or tell it of an edit made in place.
class LabelIndex {
public:
    explicit LabelIndex(const LabelTable& table);

    // The same answer as MACAddress::label(table, mac, ip).
    std::optional<std::string_view> find(const std::optional<std::string>& mac,
                                         std::string_view ip) const;
    std::optional<std::string_view> find(const Host& host) const;
    bool empty() const { return m_table.empty(); }

    // The table was edited in place by HostLabels::set for `host`: only the entry of its MAC
    // may have changed (a label under its address is read from the table itself).
    void followEdit(const Host& host);

private:
    const LabelTable& m_table;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const;
    };

    std::unordered_map<std::string, std::string_view, TextHash, std::equal_to<>> m_byMac;
};

} // namespace quarry
