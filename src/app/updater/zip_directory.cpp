#include "app/updater/zip_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace quarry::zip_directory {

namespace {

constexpr std::string_view endSignature{"PK\x05\x06", 4};
constexpr std::string_view zip64EndSignature{"PK\x06\x06", 4};
constexpr std::string_view zip64LocatorSignature{"PK\x06\x07", 4};
constexpr std::string_view recordSignature{"PK\x01\x02", 4};
constexpr std::string_view localSignature{"PK\x03\x04", 4};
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

// Where an end record's directory was found to lie, if anywhere.
enum class Directory {
    rightBefore, // right before the end record, or before its ZIP64 end record
    earlier,     // somewhere before: maybe the end of a ZIP stored inside, maybe damage
    impossible,  // past the record, or where nothing says it is: damage, never a cut
};

struct FoundDirectory {
    Directory where = Directory::earlier;
    Location location;
};

// Whether a ZIP64 end record begins at `recordAt` whose directory ends where the record begins
// and which itself ends where its locator (at `locatorAt`) begins; its directory if so.
std::optional<Location> zip64RecordDirectory(const OpenFile& file, std::uint64_t recordAt,
                                             std::uint64_t locatorAt, std::uint64_t directoryEnd) {
    const auto record = file.read(recordAt, zip64EndSize);
    if (!record || !record->starts_with(zip64EndSignature) ||
        littleEndian(*record, 4, 8) != locatorAt - recordAt - 12) {
        return std::nullopt;
    }
    const Location directory{littleEndian(*record, 48, 8), littleEndian(*record, 40, 8)};
    if (directory.offset > directoryEnd || directoryEnd - directory.offset != directory.size) {
        return std::nullopt;
    }
    return directory;
}

// The directory named through a ZIP64 locator that lies right before the end record at `endAt`;
// nothing when there is no locator.
std::optional<FoundDirectory> zip64Directory(const OpenFile& file, std::uint64_t endAt) {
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
        return FoundDirectory{Directory::impossible, {}};
    }
    if (auto directory = zip64RecordDirectory(file, recordAt, locatorAt, recordAt)) {
        return FoundDirectory{Directory::rightBefore, *directory};
    }
    // An inner ZIP's locator names its record as if the inner ZIP began the file: that record
    // lies right before the locator, its directory ending where the locator says.
    if (locatorAt >= zip64EndSize &&
        zip64RecordDirectory(file, locatorAt - zip64EndSize, locatorAt, recordAt)) {
        return FoundDirectory{Directory::earlier, {}};
    }
    return FoundDirectory{Directory::impossible, {}}; // the locator lies
}

// Where the directory named by the end record `end`, found at `endAt`, lies.
FoundDirectory directoryOf(const OpenFile& file, std::string_view end, std::uint64_t endAt) {
    if (auto directory = zip64Directory(file, endAt)) {
        return *directory;
    }
    const Location directory{littleEndian(end, 16, 4), littleEndian(end, 12, 4)};
    const std::uint64_t directoryEnd = directory.offset + directory.size;
    if (directoryEnd == endAt) {
        return {Directory::rightBefore, directory};
    }
    return {directoryEnd < endAt ? Directory::earlier : Directory::impossible, {}};
}

// What one end record tells of the file's end, when it tells anything. `trailing` is how many
// bytes follow the record beyond its comment (negative: the comment runs past the file).
std::optional<Ending> endingTold(const FoundDirectory& found, std::uint64_t endAt,
                                 std::int64_t trailing) {
    if (trailing == 0) {
        if (found.where == Directory::rightBefore) {
            return Ending{Ending::Kind::whole, found.location, endAt};
        }
        if (found.where == Directory::impossible) {
            return Ending{Ending::Kind::damaged, {}, 0};
        }
        return Ending{}; // an inner ZIP's end: a download that stopped there
    }
    if (found.where != Directory::rightBefore) {
        return std::nullopt; // bytes that happen to read as a signature
    }
    // A whole archive followed by bytes of no part of it; or one whose comment was cut.
    return Ending{trailing > 0 ? Ending::Kind::damaged : Ending::Kind::noEnd, {}, 0};
}

struct Zip64Fields {
    std::uint64_t size;
    std::uint64_t compressedSize;
    std::uint64_t localHeaderOffset;
};

// The fields a record leaves to its ZIP64 extra field (tag 1), each set to 0xFFFFFFFF in the
// record itself, read from there in their order; the others as stored.
Zip64Fields zip64Fields(std::string_view extra, Zip64Fields stored) {
    constexpr std::uint64_t leftToZip64 = 0xFFFFFFFF;
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const auto tag = littleEndian(extra, at, 2);
        const auto length = static_cast<std::size_t>(littleEndian(extra, at + 2, 2));
        if (at + 4 + length > extra.size()) {
            break;
        }
        if (tag == 1) {
            std::size_t field = at + 4;
            const std::size_t fieldsEnd = at + 4 + length;
            for (auto* value : {&stored.size, &stored.compressedSize, &stored.localHeaderOffset}) {
                if (*value == leftToZip64 && field + 8 <= fieldsEnd) {
                    *value = littleEndian(extra, field, 8);
                    field += 8;
                }
            }
            break;
        }
        at += 4 + length;
    }
    return stored;
}

// Where each entry's data lies, from its local header on: [begin, end), the data descriptor
// that may follow included.
std::vector<std::pair<std::uint64_t, std::uint64_t>> dataSpans(const OpenFile& file,
                                                               const std::vector<Record>& records) {
    constexpr std::size_t localHeaderSize = 30;
    constexpr std::uint64_t largestDescriptor = 24;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (const auto& record : records) {
        const auto header = file.read(record.localHeaderOffset, localHeaderSize);
        if (!header || !header->starts_with(localSignature)) {
            continue; // the library refuses that entry
        }
        const std::uint64_t begin = record.localHeaderOffset + localHeaderSize +
                                    littleEndian(*header, 26, 2) + littleEndian(*header, 28, 2);
        const bool descriptorFollows = (littleEndian(*header, 6, 2) & 0x8) != 0;
        spans.emplace_back(begin, begin + record.compressedSize +
                                      (descriptorFollows ? largestDescriptor : 0));
    }
    std::sort(spans.begin(), spans.end());
    return spans;
}

// Where end record signatures begin from `begin` to `end`, those that reach past `end` included
// (up to `fileSize`); the errno when the file cannot be read.
Result<std::vector<std::uint64_t>, int> signaturesBetween(const OpenFile& file, std::uint64_t begin,
                                                          std::uint64_t end,
                                                          std::uint64_t fileSize) {
    constexpr std::uint64_t block = 1 << 20;
    const std::uint64_t overlap = endSignature.size() - 1;
    std::vector<std::uint64_t> found;
    for (std::uint64_t at = begin; at < end; at += block) {
        const std::uint64_t blockEnd = std::min(at + block, end);
        const std::uint64_t readEnd = std::min(blockEnd + overlap, fileSize);
        const auto bytes = file.read(at, static_cast<std::size_t>(readEnd - at));
        if (!bytes) {
            return unexpected(errno != 0 ? errno : EIO);
        }
        for (auto i = bytes->find(endSignature); i != std::string::npos && at + i < blockEnd;
             i = bytes->find(endSignature, i + 1)) {
            found.push_back(at + i);
        }
    }
    return found;
}

// Whether an end record at `at` names a directory that begins with a record, wherever a reader
// may look for it: where the record says, its size before the record, or where a ZIP64 locator
// right before it leads.
bool namesDirectory(const OpenFile& file, std::uint64_t at) {
    const auto end = file.read(at, endSize);
    if (!end) {
        return false;
    }
    std::vector<std::uint64_t> places{littleEndian(*end, 16, 4)};
    if (const auto size = littleEndian(*end, 12, 4); size > 0 && size <= at) {
        places.push_back(at - size);
    }
    if (const auto locator = at >= zip64LocatorSize
                                 ? file.read(at - zip64LocatorSize, zip64LocatorSize)
                                 : std::nullopt;
        locator && locator->starts_with(zip64LocatorSignature)) {
        const auto record = file.read(littleEndian(*locator, 8, 8), zip64EndSize);
        if (record && record->starts_with(zip64EndSignature)) {
            places.push_back(littleEndian(*record, 48, 8));
        }
    }
    return std::any_of(places.begin(), places.end(), [&file](std::uint64_t place) {
        return file.read(place, recordSignature.size()) == recordSignature;
    });
}

} // namespace

std::uint32_t Record::unixType() const {
    constexpr std::uint8_t unix = 3;
    return system == unix ? (externalAttributes >> 16) & S_IFMT : 0;
}

std::uint32_t Record::readType() const {
    constexpr std::uint8_t msDos = 0;
    constexpr std::uint32_t msDosFolder = 0x10;
    std::uint32_t type = unixType();
    if (system == msDos) {
        type = (externalAttributes & msDosFolder) != 0 ? S_IFDIR : S_IFREG;
    }
    if (type == S_IFIFO) {
        type = S_IFREG; // taken for what an archiver read from a pipe
    }
    if (type != S_IFDIR && name.ends_with('/')) {
        return S_IFDIR;
    }
    return type != 0 ? type : S_IFREG;
}

Result<Ending, int> locate(const std::filesystem::path& archive) {
    const OpenFile file(archive);
    struct stat info {};
    if (file.descriptor() < 0 || ::fstat(file.descriptor(), &info) != 0) {
        return unexpected(errno);
    }
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (fileSize < endSize) {
        return Ending{};
    }
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, endSize + maxCommentSize));
    const std::uint64_t tailAt = fileSize - tailSize;
    const auto tail = file.read(tailAt, tailSize);
    if (!tail) {
        return unexpected(errno != 0 ? errno : EIO);
    }
    // From the end backwards: a comment may hold the signature too. The last record that tells
    // anything tells how the file ends, unless an earlier one ends it whole.
    std::optional<Ending> told;
    for (std::size_t at = tailSize - endSize + 1; at-- > 0;) {
        const std::string_view end = std::string_view(*tail).substr(at, endSize);
        if (!end.starts_with(endSignature)) {
            continue;
        }
        const auto trailing = static_cast<std::int64_t>(tailSize - at - endSize) -
                              static_cast<std::int64_t>(littleEndian(end, 20, 2));
        const auto ending = endingTold(directoryOf(file, end, tailAt + at), tailAt + at, trailing);
        if (ending && ending->kind == Ending::Kind::whole) {
            return *ending;
        }
        if (!told) {
            told = ending;
        }
    }
    return told.value_or(Ending{});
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
        const std::uint64_t extraSize = littleEndian(*header, 30, 2);
        const std::uint64_t length =
            recordSize + nameSize + extraSize + littleEndian(*header, 32, 2);
        if (length > end - at) {
            return;
        }
        Record record;
        record.flags = static_cast<std::uint16_t>(littleEndian(*header, 8, 2));
        record.system = static_cast<std::uint8_t>((*header)[5]);
        record.externalAttributes = static_cast<std::uint32_t>(littleEndian(*header, 38, 4));
        auto name = file.read(at + recordSize, static_cast<std::size_t>(nameSize));
        const auto extra =
            file.read(at + recordSize + nameSize, static_cast<std::size_t>(extraSize));
        if (!name || !extra) {
            return;
        }
        record.name = std::move(*name);
        const auto fields =
            zip64Fields(*extra, {littleEndian(*header, 24, 4), littleEndian(*header, 20, 4),
                                 littleEndian(*header, 42, 4)});
        record.size = fields.size;
        record.compressedSize = fields.compressedSize;
        record.localHeaderOffset = fields.localHeaderOffset;
        if (!visit(record)) {
            return;
        }
        at += length;
    }
}

Result<bool, int> holdsAnotherDirectory(const std::filesystem::path& archive, const Ending& ending,
                                        const std::vector<Record>& records) {
    const OpenFile file(archive);
    struct stat info {};
    if (file.descriptor() < 0 || ::fstat(file.descriptor(), &info) != 0) {
        return unexpected(errno);
    }
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    // Entries' data may hold anything, a ZIP stored inside among others: only the bytes between
    // them are searched, the headers, the directory and the comment.
    auto spans = dataSpans(file, records);
    spans.emplace_back(fileSize, fileSize);
    std::uint64_t gapAt = 0;
    for (const auto& [spanAt, spanEnd] : spans) {
        if (gapAt < spanAt) {
            auto found = signaturesBetween(file, gapAt, std::min(spanAt, fileSize), fileSize);
            if (!found) {
                return unexpected(found.error());
            }
            for (const std::uint64_t at : *found) {
                if (at != ending.endRecordAt && namesDirectory(file, at)) {
                    return true;
                }
            }
        }
        gapAt = std::max(gapAt, spanEnd);
    }
    return false;
}

} // namespace quarry::zip_directory
