#pragma once

#include <cstdint>
#include <string>

namespace quarry {

// Why an update archive could not be expanded, with what it concerns; put into words in the
// language of the moment only when shown.
struct ExtractionFailure {
    enum class Kind {
        notAnArchive,      // not a ZIP archive, damaged, or in a form that is not read
        incomplete,        // the start of a ZIP archive without its end: a download cut short
        unreadableArchive, // error: why the archive's file could not be read
        tooManyEntries,    // limit: the most entries taken
        tooLarge,          // limit: the most bytes written
        unsafePath,        // path: absolute, or with ".."
        namesFolder,       // path: "." or "./", the extraction folder itself
        nameNotUtf8,       // path: a name marked UTF-8 that is not (empty: not found again)
        pathTooLong,       // path: one that would reach PATH_MAX once extracted
        duplicateEntry,    // path: where an earlier entry, or a file, was written already
        unsupportedEntry,  // path: a hard link or a special file
        linkLeavesFolder,  // path: a link absolute or with ".."
        writeThroughLink,  // path: an entry below, or in place of, a link already written
        unwritable,        // path: the entry (empty: the folder itself); error: why, 0 unknown
        damaged,           // path: an entry whose data or headers do not match its listing
                           // (empty: the archive's end or directories)
    };

    Kind kind = Kind::notAnArchive;
    std::string path;
    std::uint64_t limit = 0;
    int error = 0;

    static ExtractionFailure notAnArchive();
    static ExtractionFailure incomplete();
    static ExtractionFailure unreadableArchive(int error);
    static ExtractionFailure tooManyEntries(std::uint64_t limit);
    static ExtractionFailure tooLarge(std::uint64_t limit);
    static ExtractionFailure unsafePath(std::string path);
    static ExtractionFailure namesFolder(std::string path);
    static ExtractionFailure nameNotUtf8(std::string path);
    static ExtractionFailure pathTooLong(std::string path);
    static ExtractionFailure duplicateEntry(std::string path);
    static ExtractionFailure unsupportedEntry(std::string path);
    static ExtractionFailure linkLeavesFolder(std::string path);
    static ExtractionFailure writeThroughLink(std::string path);
    static ExtractionFailure unwritable(std::string path, int error);
    static ExtractionFailure damaged(std::string path);

    // "unsafe path in the archive: ../x" in the current language, without a final stop. Paths
    // come from the archive and are shown made visible and cut short (text::visibleText).
    std::string description() const;

    bool operator==(const ExtractionFailure&) const = default;
};

} // namespace quarry
