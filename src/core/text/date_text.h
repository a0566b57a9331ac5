#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quarry::DateText {

using TimePoint = std::chrono::system_clock::time_point;
// Saved dates count seconds in 64 bits, so every year from 0000 to 9999 has its moment (the
// clock's nanoseconds reach only from 1678 to 2262).
using Seconds = std::chrono::sys_seconds;

// "2026-10-14T17:46:40Z": UTC; empty for a year gmtime cannot give.
std::string iso8601(Seconds t);

// Reads the internet date-time form: "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM"/"-HH:MM".
// No fraction of a second, no lower-case separators, every field range-checked; nothing
// when the text is anything else.
std::optional<Seconds> parseIso8601(std::string_view text);

// A year as the dates above write it: at least four digits, and before year 0 a minus sign
// ahead of them ("0042", "0000", "-0001"), as ISO 8601 counts years before the first.
std::string yearText(long long year);

// Local wall-clock forms, with ASCII digits whatever the locale.
std::string localMinute(TimePoint t);    // "2025-01-31 09:05"
std::string localFileStamp(TimePoint t); // "2025-01-31-0905"

} // namespace quarry::DateText
