#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/raw_value.h"

namespace quarry {

// Automatic repetition of a scan. The application stores the raw value (the case name).
enum class RescanInterval {
    off,
    s30,
    m1,
    m5,
    m15,
};

template <> struct CaseList<RescanInterval> {
    static constexpr std::array values{RescanInterval::off, RescanInterval::s30, RescanInterval::m1,
                                       RescanInterval::m5, RescanInterval::m15};
};
template <> std::optional<RescanInterval> fromRawValue<RescanInterval>(std::string_view raw);
std::string_view rawValue(RescanInterval interval);

// Seconds between scans; nothing for off.
std::optional<double> seconds(RescanInterval interval);
// "Désactivé"/"Off", "30 s", "1 min", "5 min", "15 min".
std::string label(RescanInterval interval);
// "Auto-rescan off", "Rescan every 5 min", ... in the current language.
std::string menuLabel(RescanInterval interval);

} // namespace quarry
