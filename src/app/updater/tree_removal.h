#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Removal of an update's folders (the temporary folder, a staged or replaced bundle), whatever
// modes their content was given: a folder without owner write or search permission (0000, 0555)
// would otherwise make the removal stop with "Permission denied" and leave everything below it.
namespace quarry::tree_removal {

// Gives every folder at or below `path` owner read, write and search permission (links are not
// followed), then removes it all. Nothing when the path is gone or never existed, else why part
// of it is left.
std::optional<std::string> removeTree(const std::filesystem::path& path);

} // namespace quarry::tree_removal
