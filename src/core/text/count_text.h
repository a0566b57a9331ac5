#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarry::Format {

// "3 appareils", "1 device": the count in plain digits, a space, then the singular below 2
// (negative counts included), else `plural` when given, else the singular with an "s".
std::string count(long long value, std::string_view singular,
                  std::optional<std::string_view> plural = std::nullopt);

// A number with its thousands grouped, as sentences of the interface write numbers: a no-break
// space (U+00A0) in French ("944 158"), a comma in English ("944,158"). For the program's own
// sentences only: the scan's errors, the flashes, the import and Wake-on-LAN reports, the
// status line, chips and columns all write their counts in plain digits.
std::string grouped(long long value);
// count() with the number grouped: "944 158 étiquettes", "944,158 labels".
std::string groupedCount(long long value, std::string_view singular,
                         std::optional<std::string_view> plural = std::nullopt);

} // namespace quarry::Format
