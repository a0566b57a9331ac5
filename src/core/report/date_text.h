#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quarry::DateText {

using TimePoint = std::chrono::system_clock::time_point;

// "2026-10-14T17:46:40Z": UTC, whole seconds (a fraction is dropped, never rounded up).
std::string iso8601(TimePoint t);

// Reads the internet date-time form: "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM"/"-HH:MM".
// No fraction of a second, no lower-case separators, every field range-checked; nothing
// when the text is anything else or lies outside what a TimePoint can hold.
std::optional<TimePoint> parseIso8601(std::string_view text);

// Local wall-clock forms, with ASCII digits whatever the locale.
std::string localMinute(TimePoint t);    // "2025-01-31 09:05"
std::string localFileStamp(TimePoint t); // "2025-01-31-0905"

} // namespace quarry::DateText
