#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// What the end of the file shows.
struct Ending {
    enum class Kind {
        whole,   // an end record of its own ends the file
        noEnd,   // none does: no ZIP archive, or one cut short (at most an inner ZIP's end shows)
        damaged, // a ZIP's end that no download cut short can show: bytes after the end record,
                 // an end record naming a directory past itself, a ZIP64 locator that names no
                 // record of its own
    };

    Kind kind = Kind::noEnd;
    Location directory;            // whole
    std::uint64_t endRecordAt = 0; // whole: where the end record begins; its comment follows
};

// One record of the directory, as stored.
struct Record {
    std::string name; // the raw bytes
    std::uint16_t flags = 0;
    std::uint8_t system = 0; // the system that made the entry (3: Unix, 0: MS-DOS)
    std::uint32_t externalAttributes = 0;
    std::uint64_t size = 0; // uncompressed
    std::uint64_t compressedSize = 0;
    std::uint64_t localHeaderOffset = 0;

    // Flag bit 11: the name claims to be UTF-8.
    bool namedInUtf8() const { return (flags & 0x800) != 0; }
    // The entry's Unix file type bits (S_IFMT), or 0 when no Unix system made it.
    std::uint32_t unixType() const;
    // The file type the archive library gives the entry (S_IFREG, S_IFDIR, S_IFLNK…): the Unix
    // type, else MS-DOS's folder bit; a name ending in "/" is a folder, a FIFO or no type a
    // regular file.
    std::uint32_t readType() const;
};

// How the file ends, and where the whole archive's directory lies; the errno when it cannot be
// read.
Result<Ending, int> locate(const std::filesystem::path& archive);

// Hands each record of the directory to `visit` in order, until `visit` returns false or a
// record is malformed (that is left to the archive library to tell).
void forEachRecord(const std::filesystem::path& archive, const Location& directory,
                   const std::function<bool(const Record&)>& visit);

// Whether the file holds an end record other than the whole archive's (`ending`) that names a
// directory of its own, outside the data of the directory's entries (`records`): a second
// directory that another reader could take for the archive's. A comment that merely holds an end
// record's signature is no such record. The errno when the file cannot be read.
Result<bool, int> holdsAnotherDirectory(const std::filesystem::path& archive, const Ending& ending,
                                        const std::vector<Record>& records);

} // namespace quarry::zip_directory
