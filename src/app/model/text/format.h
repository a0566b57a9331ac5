#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarry::Format {

// A round-trip time in milliseconds: "—" when absent or not finite, one decimal below 10 with
// the current language's decimal separator ("0,4 ms", "9.5 ms"), whole milliseconds otherwise.
// Never follows the process locale.
std::string latency(std::optional<double> milliseconds);
// A duration on screen: below 60 s the seconds with one decimal and " s", with the current
// language's decimal separator ("4,2 s", "59.9 s"); from 60 s the whole seconds as minutes and
// two-digit seconds ("1:05", "15:00"). Negative values count as 0; no text when not finite.
// Never follows the process locale.
std::string duration(double seconds);

// What a TTL suggests about the system that answered: "Unix / Apple / Linux (TTL 64)",
// "Windows (TTL 128)", the network-gear hint in the current language for 250 to 255, else
// "TTL n". No text for an absent TTL.
std::optional<std::string> ttlHint(std::optional<int> ttl);

} // namespace quarry::Format
