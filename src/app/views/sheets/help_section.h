#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/raw_value.h"

namespace quarry {

// The six sections of the user guide, in the order of its section list. The raw value is the
// case name.
enum class HelpSection {
    quickStart,
    profiles,
    device,
    memory,
    tools,
    limits,
};

template <> struct CaseList<HelpSection> {
    static constexpr std::array values{HelpSection::quickStart, HelpSection::profiles,
                                       HelpSection::device,     HelpSection::memory,
                                       HelpSection::tools,      HelpSection::limits};
};
template <> std::optional<HelpSection> fromRawValue<HelpSection>(std::string_view raw);
std::string_view rawValue(HelpSection section);

// The section's title in the current language.
std::string title(HelpSection section);

} // namespace quarry
