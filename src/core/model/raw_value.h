#pragma once

#include <optional>
#include <string_view>

namespace quarry {

// The exact, case-sensitive reader of an enumeration's raw value ("quick" -> ScanProfile::quick).
// Each enumeration's header declares its specialisation; any other text gives nothing.
template <typename E> std::optional<E> fromRawValue(std::string_view raw);

// The cases of an enumeration in their declared order, for pickers and menus. Specialised next
// to the enumeration as `static constexpr std::array values`.
template <typename E> struct CaseList;

template <typename E> constexpr auto allCases() {
    return CaseList<E>::values;
}

} // namespace quarry
