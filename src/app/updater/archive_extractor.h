#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/updater/extraction_failure.h"

// Expands a downloaded ZIP archive into an empty folder, refusing anything that could write
// outside it or exhaust the disk: absolute paths, ".." components, symbolic links other than
// plain downward ones, entries written through a link, hard links and special files, and archives
// over the entry or size limits. It refuses too, before writing it, an entry that names the folder
// itself, collides with an earlier one, has a name marked UTF-8 that is not, or whose path would
// reach PATH_MAX, and a file whose data runs past the size its headers declare. The archive is
// read through its central directory only, and only once its own bytes show it whole
// (zip_directory), so an archive cut short is told as an incomplete download, never taken for
// whole, and one whose end no cut can explain as damaged. Only the entries of the directory
// checked are written: an archive with a second directory, or whose entries as read differ from
// those listed, is refused. It never uses the current folder, which its user may not enter.
// Sizes are counted as bytes are written, never taken from the archive's own headers. Modes lose
// set-id bits and group or world write; folders always keep owner read, write and search.
namespace quarry::archive_extractor {

struct Limits {
    std::size_t maxEntries = 20000;
    std::uint64_t maxTotalBytes = 1ull << 30;
};

// Nothing on success, else why the archive was refused or could not be read; the folder is then
// left empty.
std::optional<ExtractionFailure> extract(const std::filesystem::path& archive,
                                         const std::filesystem::path& folder, const Limits& limits);

} // namespace quarry::archive_extractor
