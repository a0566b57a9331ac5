#pragma once

#include <cstdint>

namespace quarry {

// One opaque sRGB colour with whole components out of 255. The model names colours; the views
// turn them into QColor (views/theme_color.h), so this library stays free of QtGui.
struct ThemeColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(ThemeColor, ThemeColor) = default;
};

// The one dark palette every window, sheet and popover draws with. There is no light variant.
namespace Theme {
// Window and device-list background; text on an accent-filled button or chip.
inline constexpr ThemeColor background{17, 19, 23};
// Top bar, sidebar, inspector, status bar, sheets, popovers, guide.
inline constexpr ThemeColor panel{22, 25, 30};
// Device rows: ordinary, every second one, selected.
inline constexpr ThemeColor lane{24, 27, 33};
inline constexpr ThemeColor laneAlt{27, 31, 38};
inline constexpr ThemeColor laneSelected{31, 37, 48};
// Column headers.
inline constexpr ThemeColor header{20, 23, 28};
// Lines between panels and sections.
inline constexpr ThemeColor separator{11, 12, 15};
// Primary, secondary and tertiary text.
inline constexpr ThemeColor text{230, 232, 236};
inline constexpr ThemeColor textDim{138, 145, 158};
inline constexpr ThemeColor textFaint{86, 93, 106};
// Selection marks, prominent buttons, progress, hosts being scanned, slow round trips.
inline constexpr ThemeColor accent{255, 180, 84};
// Hosts that answered, fast round trips, new hosts, confirmations.
inline constexpr ThemeColor alive{158, 206, 106};
// Hosts known only from the neighbour table.
inline constexpr ThemeColor arp{122, 162, 247};
// Hosts known only from an open TCP port; open-port chips.
inline constexpr ThemeColor tcp{92, 225, 230};
// Bonjour service chips and sidebar entries.
inline constexpr ThemeColor bonjour{199, 146, 234};
// Hosts modified since the baseline.
inline constexpr ThemeColor changed{242, 217, 107};
// Errors, destructive buttons, missing hosts, lost ping samples.
inline constexpr ThemeColor danger{255, 92, 87};
} // namespace Theme

} // namespace quarry
