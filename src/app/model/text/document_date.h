#pragma once

#include <chrono>
#include <string>

namespace quarry {

// A saved scan's date in messages, in the current language: medium date and short time, in
// local time; any year 0000-9999.
std::string documentDate(std::chrono::sys_seconds date);

} // namespace quarry
