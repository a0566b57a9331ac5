#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <archive.h>

namespace quarry {

// An archive's bytes as the archive library is given them: up to its end record, the comment
// left out. The library takes the last end record it sees near the end of what it reads, and a
// comment may hold anything, an end record's signature or a whole directory among others; read
// so, it can only take the end record whose directory was checked.
class TrimmedArchive {
public:
    // The file at `path` up to the end record at `endRecordAt` (22 bytes), whose comment length
    // reads as 0.
    TrimmedArchive(const std::filesystem::path& path, std::uint64_t endRecordAt);
    ~TrimmedArchive();
    TrimmedArchive(const TrimmedArchive&) = delete;
    TrimmedArchive& operator=(const TrimmedArchive&) = delete;

    // Opens `reader` on these bytes: the library's status (ARCHIVE_OK on success), with its
    // errno set on failure. This object must outlive the reader.
    int open(archive* reader);

private:
    static la_ssize_t readBlock(archive* reader, void* data, const void** buffer);
    static la_int64_t seekTo(archive* reader, void* data, la_int64_t offset, int whence);
    static la_int64_t skipAhead(archive* reader, void* data, la_int64_t request);

    int m_descriptor = -1;
    int m_openError = 0;
    std::uint64_t m_size = 0; // the file up to the end of its end record
    std::uint64_t m_commentLengthAt = 0;
    std::uint64_t m_position = 0;
    std::vector<char> m_block;
};

} // namespace quarry
