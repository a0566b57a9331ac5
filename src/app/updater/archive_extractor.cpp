#include "app/updater/archive_extractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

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

// The entry's path made relative and lexically clean, or nothing when it could leave the folder.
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
    if (clean.empty()) {
        return std::nullopt;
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

// Whether a link already written lies on the entry's way, itself included. The library can
// check this too, but it opens the current folder to do so, which fails when the process was
// started in a folder its user may not enter.
bool passesThroughLink(const fs::path& root, const fs::path& relative) {
    fs::path walked = root;
    for (const auto& part : relative) {
        walked /= part;
        struct stat info {};
        if (::lstat(walked.c_str(), &info) != 0) {
            return false; // nothing written here yet, nor below
        }
        if (S_ISLNK(info.st_mode)) {
            return true;
        }
    }
    return false;
}

std::optional<ExtractionFailure> copyData(archive* reader, archive* writer, const fs::path& entry,
                                          std::uint64_t& total, std::uint64_t limit) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            return std::nullopt;
        }
        if (status != ARCHIVE_OK) {
            return readFailure(reader);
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

} // namespace

std::optional<ExtractionFailure> extract(const fs::path& archivePath, const fs::path& folder,
                                         const Limits& limits) {
    std::error_code error;
    // Links in the folder's own path would trip the link checks below.
    const fs::path root = fs::canonical(folder, error);
    if (error) {
        return ExtractionFailure::unwritable({}, error.value());
    }
    ArchivePtr reader(archive_read_new());
    ArchivePtr writer(archive_write_disk_new());
    if (!reader || !writer) {
        return ExtractionFailure::unreadableArchive(ENOMEM);
    }
    archive_read_support_format_zip(reader.get());
    // Links on an entry's way are refused by passesThroughLink, not by the library.
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK) {
        return readFailure(reader.get());
    }

    std::size_t entries = 0;
    std::uint64_t total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status != ARCHIVE_OK) {
            return readFailure(reader.get());
        }
        if (++entries > limits.maxEntries) {
            return ExtractionFailure::tooManyEntries(limits.maxEntries);
        }
        const char* name = archive_entry_pathname(entry);
        const auto relative = safeRelativePath(name);
        if (!relative) {
            return ExtractionFailure::unsafePath(name ? name : "");
        }
        const auto type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) != nullptr ||
            (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
            return ExtractionFailure::unsupportedEntry(relative->generic_string());
        }
        if (type == AE_IFLNK && !linkStaysInside(archive_entry_symlink(entry))) {
            return ExtractionFailure::linkLeavesFolder(relative->generic_string());
        }
        if (passesThroughLink(root, *relative)) {
            return ExtractionFailure::writeThroughLink(relative->generic_string());
        }
        archive_entry_set_pathname(entry, (root / *relative).c_str());
        archive_entry_set_perm(entry, extractedMode(type, archive_entry_perm(entry)));
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return writeFailure(writer.get(), *relative);
        }
        if (type == AE_IFREG) {
            if (auto failure =
                    copyData(reader.get(), writer.get(), *relative, total, limits.maxTotalBytes)) {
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

} // namespace quarry::archive_extractor
