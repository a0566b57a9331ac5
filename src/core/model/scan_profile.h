#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/raw_value.h"

namespace quarry {

// How much work a scan does. The application stores the raw value (the case name).
enum class ScanProfile {
    quick,
    standard,
    deep,
};

template <> struct CaseList<ScanProfile> {
    static constexpr std::array values{ScanProfile::quick, ScanProfile::standard,
                                       ScanProfile::deep};
};
template <> std::optional<ScanProfile> fromRawValue<ScanProfile>(std::string_view raw);
std::string_view rawValue(ScanProfile profile);

// "Rapide"/"Fast", "Standard", "Approfondi"/"Deep".
std::string label(ScanProfile profile);
// One sentence on what the profile does, in the current language.
std::string description(ScanProfile profile);
// The symbol-image name shown beside the profile ("hare", "scope", "magnifyingglass").
std::string_view symbol(ScanProfile profile);
// NetBIOS name queries during enrichment.
bool includeNetBIOS(ScanProfile profile);
// TCP probes of hosts that did not answer ping.
bool useTCPFallback(ScanProfile profile);
// Port scan and banner pass after discovery.
bool autoPortScan(ScanProfile profile);

} // namespace quarry
