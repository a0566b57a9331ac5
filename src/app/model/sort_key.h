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

template <> struct CaseList<SortKey> {
    static constexpr std::array values{SortKey::ip,  SortKey::name,  SortKey::vendor,
                                       SortKey::mac, SortKey::ports, SortKey::latency};
};
template <> std::optional<SortKey> fromRawValue<SortKey>(std::string_view raw);
std::string_view rawValue(SortKey key);

} // namespace quarry
