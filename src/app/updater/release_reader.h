#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/updater/release_info.h"
#include "app/updater/updater_error.h"
#include "core/result.h"

// Reading the two documents a release check can fetch, and comparing versions. Pure: no I/O,
// no process-wide state.
namespace quarry::release_reader {

// The program's own manifest: a JSON object, flat or nested one level under `bundleID`.
// Fails with invalidManifest.
Result<ReleaseInfo, UpdaterError> parseManifest(std::string_view body, std::string_view bundleID);

// The largest archive an update downloads.
constexpr std::uint64_t maxArchiveBytes = 512u << 20;

// The hosting service's description of its latest release. Fails with invalidManifest,
// noZipAssetFound, or unusableAnnouncedSize when the chosen asset announces a size no archive
// of an update can have.
Result<ReleaseInfo, UpdaterError> parseGitHubRelease(std::string_view body);

// Trimmed, and without one leading "v" or "V".
std::string normalizeVersionString(std::string_view version);

// "v1.2-beta" -> {1, 2}: the numeric runs of the dot-separated parts before the first "-".
std::vector<std::int64_t> parseVersionComponents(std::string_view version);

// Component by component, a missing one counting as 0: "1.2.0" and "v1.2" are equal. Every
// comparison of two version texts goes through here.
std::strong_ordering compareVersions(std::string_view a, std::string_view b);

// By compareVersions; on a tie, the build decides only when both builds are known.
bool isNewerVersion(std::string_view candidate, std::optional<std::int64_t> candidateBuild,
                    std::string_view base, std::optional<std::int64_t> baseBuild);

} // namespace quarry::release_reader
