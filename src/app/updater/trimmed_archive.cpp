#include "app/updater/trimmed_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace quarry {

namespace {

constexpr std::uint64_t endRecordSize = 22;
constexpr std::uint64_t commentLengthOffset = 20; // within the end record, 2 bytes
constexpr std::size_t blockSize = 1 << 16;

} // namespace

TrimmedArchive::TrimmedArchive(const std::filesystem::path& path, std::uint64_t endRecordAt)
    : m_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)),
      m_openError(m_descriptor < 0 ? errno : 0), m_size(endRecordAt + endRecordSize),
      m_commentLengthAt(endRecordAt + commentLengthOffset), m_block(blockSize) {}

TrimmedArchive::~TrimmedArchive() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

int TrimmedArchive::open(archive* reader) {
    if (m_descriptor < 0) {
        archive_set_error(reader, m_openError, "open");
        return ARCHIVE_FATAL;
    }
    archive_read_set_read_callback(reader, readBlock);
    archive_read_set_seek_callback(reader, seekTo);
    archive_read_set_skip_callback(reader, skipAhead);
    archive_read_set_callback_data(reader, this);
    return archive_read_open1(reader);
}

la_ssize_t TrimmedArchive::readBlock(archive* reader, void* data, const void** buffer) {
    auto* self = static_cast<TrimmedArchive*>(data);
    const std::uint64_t wanted =
        std::min<std::uint64_t>(self->m_block.size(), self->m_size - self->m_position);
    ssize_t got = 0;
    do {
        got = ::pread(self->m_descriptor, self->m_block.data(), wanted,
                      static_cast<off_t>(self->m_position));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        archive_set_error(reader, errno, "read");
        return ARCHIVE_FATAL;
    }
    // The comment's length reads as 0, wherever the block holds its bytes.
    const std::uint64_t blockEnd = self->m_position + static_cast<std::uint64_t>(got);
    for (std::uint64_t at = self->m_commentLengthAt; at < self->m_commentLengthAt + 2; ++at) {
        if (at >= self->m_position && at < blockEnd) {
            self->m_block[at - self->m_position] = 0;
        }
    }
    self->m_position = blockEnd;
    *buffer = self->m_block.data();
    return got;
}

la_int64_t TrimmedArchive::seekTo(archive*, void* data, la_int64_t offset, int whence) {
    auto* self = static_cast<TrimmedArchive*>(data);
    const la_int64_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? static_cast<la_int64_t>(self->m_position)
                                                 : static_cast<la_int64_t>(self->m_size);
    if (base + offset < 0) {
        return ARCHIVE_FATAL;
    }
    self->m_position = std::min(static_cast<std::uint64_t>(base + offset), self->m_size);
    return static_cast<la_int64_t>(self->m_position);
}

la_int64_t TrimmedArchive::skipAhead(archive* reader, void* data, la_int64_t request) {
    const auto before = static_cast<la_int64_t>(static_cast<TrimmedArchive*>(data)->m_position);
    const la_int64_t after = seekTo(reader, data, request, SEEK_CUR);
    return after < 0 ? 0 : after - before;
}

} // namespace quarry
