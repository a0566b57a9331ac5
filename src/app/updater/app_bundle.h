#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/updater/bundle_defect.h"
#include "core/result.h"

// The self-contained install folder "Quarrymap.app" (bin/quarrymap, share/quarrymap/…,
// bundle.json). Only such a folder is ever replaced by an update; a system install is not one.
namespace quarry::app_bundle {

inline constexpr const char* infoFileName = "bundle.json";
inline constexpr const char* executablePath = "bin/quarrymap";
// The key of bundle.json naming the application, and this application's name.
inline constexpr const char* identifierKey = "CFBundleIdentifier";
inline constexpr const char* identifier = "net.tallowfen.quarrymap";

// The bundle holding the running executable's folder: the ".app" folder above "bin" that holds
// bundle.json, or nothing (a build tree, a system install).
std::optional<std::filesystem::path> runningBundle(const std::filesystem::path& executableFolder);

// A few keys; a larger file is not read.
inline constexpr std::size_t maxInfoBytes = 1u << 20;

// Why bundle.json gave no information object.
enum class InfoFailure {
    unreadable,     // missing, or not a file that reads
    tooLarge,       // larger than maxInfoBytes
    notAnObject,    // not JSON, nested too deeply, or JSON but not an object
    invalidVersion, // the reading failed inside a version's value (a number past any double, or a
                    // text that takes the file past maxInfoBytes)
};

// The bundle's information object, or why there is none.
Result<nlohmann::json, InfoFailure> readInfoOrFailure(const std::filesystem::path& bundle);

// The bundle's information object, or nothing when readInfoOrFailure gives none.
std::optional<nlohmann::json> readInfo(const std::filesystem::path& bundle);

// The first non-hidden entry named "*.app" in the folder, else in one of its sub-folders, in
// the file system's listing order.
std::optional<std::filesystem::path> findAppBundle(const std::filesystem::path& folder);

// Why the bundle could not take the installed one's place and start: it is a link or not a
// folder, or bin/quarrymap is missing, a link, not a plain file or not executable by its owner.
// Nothing when it can.
std::optional<BundleDefect> unusableReason(const std::filesystem::path& bundle);

} // namespace quarry::app_bundle
