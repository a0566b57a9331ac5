#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quarry {

// The version of the running application: a short version and an optional build number.
struct AppVersion {
    static constexpr const char* shortVersionKey = "CFBundleShortVersionString";
    static constexpr const char* buildKey = "CFBundleVersion";

    // "0.9.0"; "0.0.0" when none is declared.
    std::string shortVersion = "0.0.0";
    std::optional<std::string> build;

    // From an information object holding the two keys above. A value counts when it is a text
    // that is neither empty after trimming white space nor begins with "@" (an unfilled
    // placeholder).
    static AppVersion fromInfo(const nlohmann::json* info);

    // The version of a copy whose executable is in `folder`. In a bundle it is the bundle's own
    // bundle.json, read only when the bundle is this application's ("0.0.0" otherwise); with no
    // bundle (a build tree, a system install) it is the compiled-in version.
    static AppVersion ofExecutableFolder(const std::filesystem::path& folder);

    // The version of the running copy, computed once.
    static const AppVersion& current();

    // "Quarrymap 0.9.0" or "Quarrymap 0.9.0 (42)".
    std::string line() const;

    // True when an argument is exactly "--version" or "-v".
    static bool isRequested(const std::vector<std::string>& arguments);

    // When requested, writes the version line to standard output and ends the process with
    // exit code 0; otherwise returns at once.
    static void runIfRequested(const std::vector<std::string>& arguments);
};

} // namespace quarry
