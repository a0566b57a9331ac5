#pragma once

#include <filesystem>
#include <string>

namespace quarry {

// The name a message gives a file: its last component, or the path as given when it has none
// ("lists/", "/"), so that a message never names a file by an empty text.
std::string shownFileName(const std::filesystem::path& file);

} // namespace quarry
