#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/model/host.h"

namespace quarry::HostFields {

// Whether saved scans hold the field.
enum class Saved { yes, no };
// Whether export rows carry the field as it is. Some fields are folded into another one
// instead (ExportService::rows).
enum class Exported { yes, no };
// Whether the shown copy of a host (shownHost) cuts the text to what a view can show.
enum class Shown { whole, cut };
// What a single host's refresh (refreshedHost) writes into the field: the refresh's finding
// when it has one, else what was listed; its finding even when it has none (how the host
// answers now); nothing, for a later port scan to fill; the MAC look-up's finding, which
// comes as one with the MAC; or what was listed, always.
enum class Refreshed { whenFound, always, emptied, withMac, never };

struct Traits {
    Saved saved = Saved::yes;
    Exported exported = Exported::yes;
    Shown shown = Shown::whole;
    Refreshed refreshed = Refreshed::whenFound;
};

// One finding of a Host: its key in saved scans and exports, where it lives in Host and how
// it travels. Merging follows the value's type: an optional is taken when the newer record has
// it, a list when it is not empty, the status always, the address never (Host::merged).
template <typename T> struct Field {
    using Value = T;
    std::string_view key;
    T Host::*member;
    Traits traits;

    constexpr bool saved() const { return traits.saved == Saved::yes; }
    constexpr bool exported() const { return traits.exported == Exported::yes; }
    constexpr bool cutWhenShown() const { return traits.shown == Shown::cut; }
    constexpr Refreshed refreshed() const { return traits.refreshed; }
};

template <typename T>
constexpr Field<T> field(std::string_view key, T Host::*member, Traits traits = {}) {
    return {key, member, traits};
}

// Every field of a Host but its id, once. The order is the order a saved record's fields are
// read in, which decides which of several faults in one record is reported; saved scans and
// exports write their members in key order whatever this order is. A new finding is one line
// here, plus its member in Host, its probe and its view. Its value is one the saved scan reads
// and writes (HostJson, SnapshotDecoder): an optional text, number, int or coded enumeration, or
// a list of ints or texts.
inline constexpr auto kAll = std::tuple{
    field("ip", &Host::ip, {.refreshed = Refreshed::never}),
    field("hostname", &Host::hostname, {.shown = Shown::cut, .refreshed = Refreshed::always}),
    field("mac", &Host::mac, {.refreshed = Refreshed::withMac}),
    field("vendor", &Host::vendor, {.shown = Shown::cut, .refreshed = Refreshed::withMac}),
    field("vendorStatus", &Host::vendorStatus, {.refreshed = Refreshed::withMac}),
    field("rttMs", &Host::rttMs, {.refreshed = Refreshed::always}),
    field("ttl", &Host::ttl, {.refreshed = Refreshed::always}),
    field("netbiosName", &Host::netbiosName, {.shown = Shown::cut}),
    field("workgroup", &Host::workgroup, {.shown = Shown::cut}),
    field("openPorts", &Host::openPorts, {.refreshed = Refreshed::emptied}),
    field("serviceTitle", &Host::serviceTitle,
          {.shown = Shown::cut, .refreshed = Refreshed::emptied}),
    // Bonjour's findings: its synchronisation keeps them, not a refresh.
    field("model", &Host::model,
          {.exported = Exported::no, .shown = Shown::cut, .refreshed = Refreshed::never}),
    field("bonjourName", &Host::bonjourName,
          {.exported = Exported::no, .shown = Shown::cut, .refreshed = Refreshed::never}),
    field("services", &Host::services, {.exported = Exported::no, .refreshed = Refreshed::never}),
    field("role", &Host::role, {.refreshed = Refreshed::never}),
    field("status", &Host::status, {.refreshed = Refreshed::always}),
    // How the address first answered is of the run that found it only.
    field("discoveredBy", &Host::discoveredBy,
          {.saved = Saved::no, .exported = Exported::no, .refreshed = Refreshed::always}),
};

inline constexpr std::size_t kCount = std::tuple_size_v<decltype(kAll)>;

// Calls `f(field)` for every field, in the order of kAll.
template <typename F> constexpr void forEach(F&& f) {
    std::apply([&f](const auto&... fields) { (f(fields), ...); }, kAll);
}

// Calls `f(field)` for the field at `index` in kAll; nothing when there is none.
template <typename F> void visit(std::size_t index, F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((index == I ? (f(std::get<I>(kAll)), true) : false) || ...);
    }
    (std::make_index_sequence<kCount>{});
}

inline constexpr std::array<std::string_view, kCount> kKeys =
    std::apply([](const auto&... fields) { return std::array{fields.key...}; }, kAll);

// The position in kAll of the saved field named `key`, or kCount.
constexpr std::size_t savedIndexOf(std::string_view key) {
    std::size_t index = 0;
    std::size_t found = kCount;
    forEach([&](const auto& f) {
        if (found == kCount && f.saved() && f.key == key) {
            found = index;
        }
        ++index;
    });
    return found;
}

// Positions in kAll by key, in byte order: the order JSON members are written in.
inline constexpr std::array<std::size_t, kCount> kKeyOrder = [] {
    std::array<std::size_t, kCount> order{};
    for (std::size_t i = 0; i < kCount; ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [](std::size_t a, std::size_t b) { return kKeys[a] < kKeys[b]; });
    return order;
}();

template <typename T> inline constexpr bool isOptional = false;
template <typename T> inline constexpr bool isOptional<std::optional<T>> = true;
template <typename T> inline constexpr bool isList = false;
template <typename T> inline constexpr bool isList<std::vector<T>> = true;

} // namespace quarry::HostFields
