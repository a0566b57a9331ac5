#pragma once

#include "core/model/raw_value.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quarry {

// The formats of the export sheet, in its order. The raw value is the case name.
enum class ExportFormat {
    csv,
    json,
    ipPort,
    text,
};

template <> struct CaseList<ExportFormat> {
    static constexpr std::array values{ExportFormat::csv, ExportFormat::json, ExportFormat::ipPort,
                                       ExportFormat::text};
};
template <> std::optional<ExportFormat> fromRawValue<ExportFormat>(std::string_view raw);
std::string_view rawValue(ExportFormat format);

// One line on what the format holds, in the current language.
std::string detail(ExportFormat format);
// The format's name in messages: "CSV", "IP:port list" / "Liste IP:port", ...
std::string title(ExportFormat format);
// The extension of a saved export, without the dot.
std::string_view fileExtension(ExportFormat format);

} // namespace quarry
