#include "app/updater/archive_extractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "app/updater/tree_removal.h"
#include "app/updater/trimmed_archive.h"
#include "app/updater/zip_directory.h"
#include "core/result.h"
#include "core/text/unicode_text.h"

namespace quarry::archive_extractor {

namespace fs = std::filesystem;

namespace {

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

// The library's own messages are English and for developers: only its errno is kept. It gives
// EILSEQ for a damaged or unknown format, EINVAL for a misuse and -1 for its other refusals,
// none of which the system said.
ExtractionFailure readFailure(archive* reader) {
    const int error = archive_errno(reader);
    if (error <= 0 || error == EILSEQ || error == EINVAL) {
        return ExtractionFailure::notAnArchive();
    }
    return ExtractionFailure::unreadableArchive(error);
}

ExtractionFailure writeFailure(archive* writer, const fs::path& entry) {
    const int error = archive_errno(writer);
    return ExtractionFailure::unwritable(entry.generic_string(), error > 0 ? error : 0);
}

// Whether the file begins as a ZIP archive does: with a local file header.
bool startsLikeZip(const fs::path& file) {
    char head[4] = {};
    std::ifstream in(file, std::ios::binary);
    return in.read(head, sizeof head) && std::memcmp(head, "PK\x03\x04", sizeof head) == 0;
}

// The directory the archive's own bytes show, and its end record.
struct CheckedDirectory {
    zip_directory::Ending ending;
    std::vector<zip_directory::Record> records;
};

// What the archive's own directory shows before the library reads it: a download cut short, a
// damaged end, a second directory, more entries than taken, a name marked UTF-8 that is not, a
// special file (a FIFO reads as a plain file through the library). The directory when the
// archive may be read.
Result<CheckedDirectory, ExtractionFailure> checkedDirectory(const fs::path& archivePath,
                                                             const Limits& limits) {
    const auto located = zip_directory::locate(archivePath);
    if (!located) {
        return unexpected(ExtractionFailure::unreadableArchive(located.error()));
    }
    switch (located->kind) {
    case zip_directory::Ending::Kind::noEnd:
        // A file that begins as a ZIP archive and does not end as one stopped early.
        return unexpected(startsLikeZip(archivePath) ? ExtractionFailure::incomplete()
                                                     : ExtractionFailure::notAnArchive());
    case zip_directory::Ending::Kind::damaged:
        return unexpected(ExtractionFailure::damaged({}));
    case zip_directory::Ending::Kind::whole:
        break;
    }
    CheckedDirectory checked{*located, {}};
    std::optional<ExtractionFailure> refusal;
    zip_directory::forEachRecord(
        archivePath, located->directory, [&](const zip_directory::Record& record) {
            const auto type = record.unixType();
            if (checked.records.size() >= limits.maxEntries) {
                refusal = ExtractionFailure::tooManyEntries(limits.maxEntries);
            } else if (record.namedInUtf8() && !text::isValidUtf8(record.name)) {
                refusal = ExtractionFailure::nameNotUtf8(record.name);
            } else if (type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK) {
                refusal = ExtractionFailure::unsupportedEntry(record.name);
            }
            checked.records.push_back(record);
            return !refusal;
        });
    if (refusal) {
        return unexpected(*refusal);
    }
    const auto another =
        zip_directory::holdsAnotherDirectory(archivePath, checked.ending, checked.records);
    if (!another) {
        return unexpected(ExtractionFailure::unreadableArchive(another.error()));
    }
    if (*another) {
        return unexpected(ExtractionFailure::damaged({}));
    }
    return checked;
}

// The entries the checked directory lists, each to be met once, and only those, among the
// entries the library reads: it takes their names from the local headers, and may be led to
// another directory than the one checked.
class ListedEntries {
public:
    explicit ListedEntries(const std::vector<zip_directory::Record>& records) {
        for (const auto& record : records) {
            m_unread.emplace(key(record.name), record);
        }
    }

    // Whether the directory lists an entry unread so far with this name, type and size (a
    // file's bytes, a link's target), which is then read.
    bool take(archive_entry* entry) {
        const std::string name = archive_entry_pathname(entry);
        const auto type = archive_entry_filetype(entry);
        const auto [first, last] = m_unread.equal_range(key(name));
        for (auto it = first; it != last; ++it) {
            if (it->second.readType() == type && sizeMatches(it->second, entry)) {
                m_unread.erase(it);
                return true;
            }
        }
        return false;
    }

    // An entry listed and never read, if any.
    std::optional<std::string> unread() const {
        if (m_unread.empty()) {
            return std::nullopt;
        }
        return m_unread.begin()->second.name;
    }

private:
    // The library composes accents in names it reads as UTF-8, and a folder's name may or may
    // not end in "/".
    static std::string key(std::string_view name) {
        if (name.ends_with('/')) {
            name.remove_suffix(1);
        }
        return text::isValidUtf8(name) ? text::nfc(name) : std::string(name);
    }

    static bool sizeMatches(const zip_directory::Record& record, archive_entry* entry) {
        switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            return archive_entry_size_is_set(entry) &&
                   static_cast<std::uint64_t>(archive_entry_size(entry)) == record.size;
        case AE_IFLNK: {
            const char* target = archive_entry_symlink(entry);
            return target != nullptr && std::strlen(target) == record.size;
        }
        default:
            return true;
        }
    }

    std::multimap<std::string, zip_directory::Record> m_unread;
};

// The entry's path made relative and lexically clean (empty for the folder itself, "." or
// "./"), or nothing when it could leave the folder.
std::optional<fs::path> safeRelativePath(const char* name) {
    if (name == nullptr || *name == '\0' || *name == '/') {
        return std::nullopt;
    }
    fs::path clean;
    for (const auto& part : fs::path(name)) {
        if (part == "..") {
            return std::nullopt;
        }
        if (part != "." && !part.empty()) {
            clean /= part;
        }
    }
    return clean;
}

// True when a symbolic link's target can only lead further down from the link's own folder:
// relative and without "..". A lexical check of ".." would be fooled by a chain of links.
bool linkStaysInside(const char* target) {
    if (target == nullptr || *target == '\0' || *target == '/') {
        return false;
    }
    for (const auto& part : fs::path(target)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// No set-id bits, no group or world write; a folder always lets its owner in and write (one of
// mode 0000 or 0555 would stop the removal of everything below it), a file lets its owner read.
mode_t extractedMode(mode_t type, mode_t mode) {
    return (mode & 0755) | (type == AE_IFDIR ? S_IRWXU : S_IRUSR);
}

// What an earlier entry left on an entry's way.
enum class Obstacle {
    none,
    link,      // a link, on the way or in the entry's place
    collision, // a file on the way, or anything in the entry's place but a folder made for
               // the entries below it, where a folder entry goes
};

struct FoundObstacle {
    Obstacle obstacle = Obstacle::none;
    fs::path where; // relative, for a collision
};

// Looks along the entry's way, itself included. The library can check links too, but it opens
// the current folder to do so, which fails when the process was started in a folder its user
// may not enter; and with no overwriting it passes over an entry in silence.
FoundObstacle obstacleOnWay(const fs::path& root, const fs::path& relative, bool isFolder,
                            const std::set<fs::path>& written) {
    fs::path walked = root;
    fs::path walkedRelative;
    const auto last = std::prev(relative.end());
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        walked /= *part;
        walkedRelative /= *part;
        struct stat info {};
        if (::lstat(walked.c_str(), &info) != 0) {
            return {}; // nothing written here yet, nor below
        }
        if (S_ISLNK(info.st_mode)) {
            return {Obstacle::link, {}};
        }
        const bool folderMerges = isFolder && S_ISDIR(info.st_mode) && !written.contains(relative);
        if (part == last ? !folderMerges : !S_ISDIR(info.st_mode)) {
            return {Obstacle::collision, walkedRelative};
        }
    }
    return {};
}

// A read that fails once the entry's header was read: the system's reason, else damaged data.
ExtractionFailure dataFailure(archive* reader, const fs::path& entry) {
    const auto failure = readFailure(reader);
    return failure.kind == ExtractionFailure::Kind::notAnArchive
               ? ExtractionFailure::damaged(entry.generic_string())
               : failure;
}

// Copies a file's data, which may not go past the size its headers declare (`declared`, -1 for
// none): the library would then write the declared bytes only and fail without a reason.
std::optional<ExtractionFailure> copyData(archive* reader, archive* writer, const fs::path& entry,
                                          la_int64_t declared, std::uint64_t& total,
                                          std::uint64_t limit) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            return std::nullopt;
        }
        if (status != ARCHIVE_OK) {
            return dataFailure(reader, entry);
        }
        if (declared >= 0 &&
            static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(declared)) {
            return ExtractionFailure::damaged(entry.generic_string());
        }
        total += size;
        if (total > limit) {
            return ExtractionFailure::tooLarge(limit);
        }
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            return writeFailure(writer, entry);
        }
    }
}

// Empties the extraction folder after a refusal: nothing of a refused archive stays.
void removeContents(const fs::path& root) {
    std::error_code error;
    for (const auto& item : fs::directory_iterator(root, error)) {
        tree_removal::removeTree(item.path());
    }
}

// Expands the archive into `root`, a canonical path; on failure `root` may hold part of it.
std::optional<ExtractionFailure> extractInto(const fs::path& archivePath, const fs::path& root,
                                             const Limits& limits) {
    auto checked = checkedDirectory(archivePath, limits);
    if (!checked) {
        return checked.error();
    }
    ListedEntries listed(checked->records);
    TrimmedArchive trimmed(archivePath, checked->ending.endRecordAt);
    ArchivePtr reader(archive_read_new());
    ArchivePtr writer(archive_write_disk_new());
    if (!reader || !writer) {
        return ExtractionFailure::unreadableArchive(ENOMEM);
    }
    // Only the reader that takes each entry from the central directory at the archive's end: the
    // streaming one would take an archive cut short there for whole, with its modes lost.
    archive_read_support_format_zip_seekable(reader.get());
    // Links on an entry's way are refused by passesThroughLink, not by the library.
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
    if (trimmed.open(reader.get()) != ARCHIVE_OK) {
        return readFailure(reader.get());
    }

    std::size_t entries = 0;
    std::uint64_t total = 0;
    std::set<fs::path> written;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            if (auto missing = listed.unread()) {
                return ExtractionFailure::damaged(*missing);
            }
            break;
        }
        const char* name = archive_entry_pathname(entry);
        if (status == ARCHIVE_WARN && name == nullptr) {
            // The library could not convert the name, and keeps none.
            return ExtractionFailure::nameNotUtf8("");
        }
        if (status != ARCHIVE_OK) {
            return readFailure(reader.get());
        }
        if (++entries > limits.maxEntries) {
            return ExtractionFailure::tooManyEntries(limits.maxEntries);
        }
        // Nothing but what was checked is written.
        if (!listed.take(entry)) {
            return ExtractionFailure::damaged(name);
        }
        const auto relative = safeRelativePath(name);
        if (!relative) {
            return ExtractionFailure::unsafePath(name ? name : "");
        }
        if (relative->empty()) {
            return ExtractionFailure::namesFolder(name);
        }
        const fs::path target = root / *relative;
        // The library would reach such a path by changing the process's current folder.
        if (target.native().size() >= PATH_MAX) {
            return ExtractionFailure::pathTooLong(relative->generic_string());
        }
        const auto type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) != nullptr ||
            (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
            return ExtractionFailure::unsupportedEntry(relative->generic_string());
        }
        if (type == AE_IFLNK && !linkStaysInside(archive_entry_symlink(entry))) {
            return ExtractionFailure::linkLeavesFolder(relative->generic_string());
        }
        const auto found = obstacleOnWay(root, *relative, type == AE_IFDIR, written);
        if (found.obstacle == Obstacle::link) {
            return ExtractionFailure::writeThroughLink(relative->generic_string());
        }
        if (found.obstacle == Obstacle::collision) {
            return ExtractionFailure::duplicateEntry(found.where.generic_string());
        }
        written.insert(*relative);
        archive_entry_set_pathname(entry, target.c_str());
        archive_entry_set_perm(entry, extractedMode(type, archive_entry_perm(entry)));
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return writeFailure(writer.get(), *relative);
        }
        if (type == AE_IFREG) {
            const la_int64_t declared =
                archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
            if (auto failure = copyData(reader.get(), writer.get(), *relative, declared, total,
                                        limits.maxTotalBytes)) {
                return failure;
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return writeFailure(writer.get(), *relative);
        }
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return writeFailure(writer.get(), {});
    }
    return std::nullopt;
}

} // namespace

std::optional<ExtractionFailure> extract(const fs::path& archivePath, const fs::path& folder,
                                         const Limits& limits) {
    std::error_code error;
    // Links in the folder's own path would trip the link checks below.
    const fs::path root = fs::canonical(folder, error);
    if (error) {
        return ExtractionFailure::unwritable({}, error.value());
    }
    auto failure = extractInto(archivePath, root, limits);
    if (failure) {
        removeContents(root);
    }
    return failure;
}

} // namespace quarry::archive_extractor
