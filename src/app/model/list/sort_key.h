#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/model/raw_value.h"

namespace quarry {

// What the device list sorts by: a sortable column, and what a comparator reads from a host.
enum class SortKey {
    ip,      // the address as a number (0 for a text that is not an address)
    name,    // displayName()
    vendor,  // vendor
    mac,     // mac as stored
    ports,   // number of open ports
    latency, // rttMs
};

// What the list needs to know of a key besides what it compares (host_sort_order.cpp).
struct SortKeyTraits {
    SortKey key;
    // Ascending lists the largest values first, as the ports column does.
    bool largestFirst = false;
    // Equal keys list in address order, whatever the direction.
    bool tieByAddress = true;
};

// One row per key, in the enumeration's order.
inline constexpr std::array kSortKeyTraits{
    SortKeyTraits{.key = SortKey::ip, .tieByAddress = false},
    SortKeyTraits{.key = SortKey::name},
    SortKeyTraits{.key = SortKey::vendor},
    SortKeyTraits{.key = SortKey::mac},
    SortKeyTraits{.key = SortKey::ports, .largestFirst = true},
    SortKeyTraits{.key = SortKey::latency},
};
static_assert([] {
    for (std::size_t i = 0; i < kSortKeyTraits.size(); ++i) {
        if (kSortKeyTraits[i].key != static_cast<SortKey>(i)) {
            return false;
        }
    }
    return true;
}());

constexpr const SortKeyTraits& sortKeyTraits(SortKey key) {
    return kSortKeyTraits[static_cast<std::size_t>(key)];
}

template <> struct CaseList<SortKey> {
    static constexpr auto values = [] {
        std::array<SortKey, kSortKeyTraits.size()> keys{};
        for (std::size_t i = 0; i < keys.size(); ++i) {
            keys[i] = kSortKeyTraits[i].key;
        }
        return keys;
    }();
};

} // namespace quarry
