#include "app/updater/zip_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace quarry::zip_directory {

namespace {

constexpr std::string_view endSignature{"PK\x05\x06", 4};
constexpr std::string_view zip64EndSignature{"PK\x06\x06", 4};
constexpr std::string_view zip64LocatorSignature{"PK\x06\x07", 4};
constexpr std::string_view recordSignature{"PK\x01\x02", 4};
constexpr std::size_t endSize = 22;
constexpr std::size_t maxCommentSize = 0xFFFF;
constexpr std::size_t zip64LocatorSize = 20;
constexpr std::size_t zip64EndSize = 56;
constexpr std::size_t recordSize = 46;

class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& path)
        : m_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int descriptor() const { return m_descriptor; }

    // `size` bytes at `offset`; nothing when the file holds fewer there or cannot be read.
    std::optional<std::string> read(std::uint64_t offset, std::size_t size) const {
        std::string bytes(size, '\0');
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(m_descriptor, bytes.data() + done, size - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return std::nullopt;
            }
            done += static_cast<std::size_t>(got);
        }
        return bytes;
    }

private:
    int m_descriptor;
};

std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The directory named by a ZIP64 end record whose locator lies right before the end record at
// `endAt`, when that record ends where the locator begins and the directory ends where the
// record begins.
std::optional<Location> zip64Directory(const OpenFile& file, std::uint64_t endAt) {
    if (endAt < zip64LocatorSize) {
        return std::nullopt;
    }
    const std::uint64_t locatorAt = endAt - zip64LocatorSize;
    const auto locator = file.read(locatorAt, zip64LocatorSize);
    if (!locator || !locator->starts_with(zip64LocatorSignature)) {
        return std::nullopt;
    }
    const std::uint64_t recordAt = littleEndian(*locator, 8, 8);
    if (recordAt > locatorAt || locatorAt - recordAt < zip64EndSize) {
        return std::nullopt;
    }
    const auto record = file.read(recordAt, zip64EndSize);
    if (!record || !record->starts_with(zip64EndSignature) ||
        littleEndian(*record, 4, 8) != locatorAt - recordAt - 12) {
        return std::nullopt;
    }
    const Location directory{littleEndian(*record, 48, 8), littleEndian(*record, 40, 8)};
    if (directory.offset > recordAt || recordAt - directory.offset != directory.size) {
        return std::nullopt;
    }
    return directory;
}

// The directory named by the end record `end`, found at `endAt`, when it ends where the record
// (or the ZIP64 end record before it) begins.
std::optional<Location> directoryBefore(const OpenFile& file, std::string_view end,
                                        std::uint64_t endAt) {
    if (auto directory = zip64Directory(file, endAt)) {
        return directory;
    }
    const Location directory{littleEndian(end, 16, 4), littleEndian(end, 12, 4)};
    if (directory.offset + directory.size != endAt) {
        return std::nullopt;
    }
    return directory;
}

} // namespace

std::uint32_t Record::unixType() const {
    constexpr std::uint8_t unix = 3;
    return system == unix ? (externalAttributes >> 16) & S_IFMT : 0;
}

Result<std::optional<Location>, int> locate(const std::filesystem::path& archive) {
    const OpenFile file(archive);
    struct stat info {};
    if (file.descriptor() < 0 || ::fstat(file.descriptor(), &info) != 0) {
        return unexpected(errno);
    }
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (fileSize < endSize) {
        return std::optional<Location>();
    }
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, endSize + maxCommentSize));
    const std::uint64_t tailAt = fileSize - tailSize;
    const auto tail = file.read(tailAt, tailSize);
    if (!tail) {
        return unexpected(errno != 0 ? errno : EIO);
    }
    // From the end backwards: a comment may hold the signature too.
    for (std::size_t at = tailSize - endSize + 1; at-- > 0;) {
        const std::string_view end = std::string_view(*tail).substr(at, endSize);
        if (!end.starts_with(endSignature) || at + endSize + littleEndian(end, 20, 2) != tailSize) {
            continue;
        }
        if (auto directory = directoryBefore(file, end, tailAt + at)) {
            return std::optional<Location>(*directory);
        }
    }
    return std::optional<Location>();
}

void forEachRecord(const std::filesystem::path& archive, const Location& directory,
                   const std::function<bool(const Record&)>& visit) {
    const OpenFile file(archive);
    std::uint64_t at = directory.offset;
    const std::uint64_t end = directory.offset + directory.size;
    while (file.descriptor() >= 0 && end - at >= recordSize) {
        const auto header = file.read(at, recordSize);
        if (!header || !header->starts_with(recordSignature)) {
            return;
        }
        const std::uint64_t nameSize = littleEndian(*header, 28, 2);
        const std::uint64_t length =
            recordSize + nameSize + littleEndian(*header, 30, 2) + littleEndian(*header, 32, 2);
        if (length > end - at) {
            return;
        }
        Record record;
        record.flags = static_cast<std::uint16_t>(littleEndian(*header, 8, 2));
        record.system = static_cast<std::uint8_t>((*header)[5]);
        record.externalAttributes = static_cast<std::uint32_t>(littleEndian(*header, 38, 4));
        auto name = file.read(at + recordSize, static_cast<std::size_t>(nameSize));
        if (!name) {
            return;
        }
        record.name = std::move(*name);
        if (!visit(record)) {
            return;
        }
        at += length;
    }
}

} // namespace quarry::zip_directory
