#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"

// The central directory of a ZIP archive, read from the file's own bytes before the archive
// library sees them. The directory is found only when the archive is whole: its end record ends
// the file (its comment reaches the last byte) and the directory lies right before that record,
// or before its ZIP64 end record. A download cut short right after a ZIP stored inside the
// archive ends with that inner ZIP's end record; its directory lies where the inner ZIP began,
// not where the file did, so it is not taken for the archive's own.
namespace quarry::zip_directory {

struct Location {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// One record of the directory, as stored.
struct Record {
    std::string name; // the raw bytes
    std::uint16_t flags = 0;
    std::uint8_t system = 0; // the system that made the entry (3: Unix)
    std::uint32_t externalAttributes = 0;

    // Flag bit 11: the name claims to be UTF-8.
    bool namedInUtf8() const { return (flags & 0x800) != 0; }
    // The entry's Unix file type bits (S_IFMT), or 0 when no Unix system made it.
    std::uint32_t unixType() const;
};

// Where the whole archive's directory lies; nothing when the file is no whole ZIP archive; the
// errno when it cannot be read.
Result<std::optional<Location>, int> locate(const std::filesystem::path& archive);

// Hands each record of the directory to `visit` in order, until `visit` returns false or a
// record is malformed (that is left to the archive library to tell).
void forEachRecord(const std::filesystem::path& archive, const Location& directory,
                   const std::function<bool(const Record&)>& visit);

} // namespace quarry::zip_directory
