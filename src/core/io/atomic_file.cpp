#include "core/io/atomic_file.h"

#include "core/io/text_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quarry {

namespace {

// The permissions a plain open(O_CREAT, 0666) would give: temporaries are made as 0600.
mode_t defaultFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t modeFor(const std::string& path, FileAccess access) {
    if (access == FileAccess::ownerOnly) {
        return 0600;
    }
    struct stat existing {};
    return ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : defaultFileMode();
}

// Makes a finished rename survive a crash. The new file is already in place, so a failure here
// is not reported: the caller could do nothing about it.
void syncDirectory(const std::string& directory) {
    const int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

constexpr std::string_view kUniqueSuffix = "XXXXXX";

// Marks a temporary as this program's: no name a user picks for a copy of their own
// (".report.csv.backup", ".report.csv.Ab12Cd") carries it, so those are never taken for ours.
constexpr std::string_view kTemporaryMark = "quarrymap-tmp.";

std::string temporaryPrefix(std::string_view target) {
    return "." + std::string(target) + "." + std::string(kTemporaryMark);
}

std::string folderOrDot(const std::string& directory) {
    return directory.empty() ? "." : directory;
}

// The mode, the bytes, and the bytes on disk. A mode the file system cannot hold (FAT refuses
// any change, FUSE may not know the call) is no reason to lose the file: it keeps what the file
// system gives, and a file system in real trouble fails the write or the flush anyway.
int fill(int fd, std::string_view contents, mode_t mode) {
    (void)::fchmod(fd, mode);
    if (const int error = FdSink(fd).write(contents); error != 0) {
        return error;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

int closeKeepingError(int fd, int error) {
    if (::close(fd) != 0 && error == 0) {
        return errno;
    }
    return error;
}

// Gives the whole file a fresh temporary name, from which it is renamed; false when it cannot be
// named (no /proc, say).
bool linkUnderTemporaryName(int fd, const std::string& directory, const std::string& name,
                            std::string& temporary) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = directory + temporaryPrefix(name);
        for (std::size_t i = 0; i < kUniqueSuffix.size(); ++i) {
            temporary += kLetters[pick(random)];
        }
        if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, temporary.c_str(),
                     AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    temporary.clear();
    return false;
}

// Writes an unnamed file that gets a name only once whole and on disk, so a writer killed
// before that leaves nothing behind. Nothing where the file system or the system cannot make or
// name one.
std::optional<int> writeUnnamed(const std::string& path, const std::string& directory,
                                const std::string& name, std::string_view contents, mode_t mode) {
    const int fd = ::open(folderOrDot(directory).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
            return std::nullopt;
        }
        return error;
    }
    // Locked before it has a name, so no remover ever finds it free.
    ::flock(fd, LOCK_EX | LOCK_NB);
    int error = fill(fd, contents, mode);
    std::string temporary;
    if (error == 0 && !linkUnderTemporaryName(fd, directory, name, temporary)) {
        // Whatever stops the link, the named way tries again and says what fails.
        ::close(fd);
        return std::nullopt;
    }
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0 && !temporary.empty()) {
        ::unlink(temporary.c_str());
    }
    // Closed last: the lock covers the named temporary until it is renamed.
    return closeKeepingError(fd, error);
}

// An open temporary file and its lock, or the errno of what kept it from being made.
struct LockedTemporary {
    int fd = -1;
    int error = 0;
};

// Makes and locks a named temporary of `name`, held from here to its rename. A remover may take
// the file in the instant between its making and its locking, when its lock is still free: then
// this one is left to it (no name, or its lock taken) and another is made.
LockedTemporary makeLockedTemporary(const std::string& directory, const std::string& name,
                                    std::vector<char>& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string pattern = directory + temporaryPrefix(name) + std::string(kUniqueSuffix);
        temporary.assign(pattern.begin(), pattern.end());
        temporary.push_back('\0');
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            return {-1, errno};
        }
        // A file system without locks has no remover to fear: none takes a file it cannot lock.
        const bool takenByRemover = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat info {};
        if (!takenByRemover && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
            return {fd, 0};
        }
        ::close(fd);
    }
    return {-1, EEXIST};
}

// Where the file system refuses unnamed files: a named temporary, removed on failure.
int writeNamed(const std::string& path, const std::string& directory, const std::string& name,
               std::string_view contents, mode_t mode) {
    std::vector<char> temporary;
    const auto [fd, madeError] = makeLockedTemporary(directory, name, temporary);
    if (fd < 0) {
        return madeError;
    }
    int error = fill(fd, contents, mode);
    if (error == 0 && ::rename(temporary.data(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.data());
    }
    return closeKeepingError(fd, error);
}

// Removes the temporary `entry` of the open folder `folder` if a killed writer left it: a
// regular file of this user whose lock is free. A live writer holds the lock from its
// temporary's making to its rename (and makes another should this take it before it locks).
void removeIfStale(int folder, const char* entry) {
    const int fd =
        ::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    struct stat named {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == info.st_dev &&
        named.st_ino == info.st_ino) {
        ::unlinkat(folder, entry, 0);
    }
    ::close(fd);
}

// Removes the temporaries of `name` that killed writers left in `directory`.
void removeStaleTemporaries(const std::string& directory, const std::string& name) {
    const int folder = ::open(folderOrDot(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    DIR* listing = ::opendir(folderOrDot(directory).c_str());
    std::vector<std::string> candidates;
    if (listing != nullptr) {
        while (const dirent* entry = ::readdir(listing)) {
            if (isTemporaryNameFor(entry->d_name, name)) {
                candidates.emplace_back(entry->d_name);
            }
        }
        ::closedir(listing);
    }
    for (const auto& candidate : candidates) {
        removeIfStale(folder, candidate.c_str());
    }
    ::close(folder);
}

// The folder part of `path` (empty or ending in '/') and its last name.
std::pair<std::string, std::string> folderAndName(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {std::string(), path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

} // namespace

int writeFileAtomically(const std::string& path, std::string_view contents, FileAccess access) {
    const auto [directory, name] = folderAndName(path);
    if (name.empty()) {
        return EISDIR;
    }
    const mode_t mode = modeFor(path, access);
    const auto unnamed = writeUnnamed(path, directory, name, contents, mode);
    const int error = unnamed ? *unnamed : writeNamed(path, directory, name, contents, mode);
    if (error != 0) {
        return error;
    }
    syncDirectory(directory);
    removeStaleTemporaries(directory, name);
    return 0;
}

void removeLeftoverTemporaries(const std::string& path) {
    const auto [directory, name] = folderAndName(path);
    if (!name.empty()) {
        removeStaleTemporaries(directory, name);
    }
}

bool isTemporaryNameFor(std::string_view name, std::string_view target) {
    const std::string prefix = temporaryPrefix(target);
    if (target.empty() || name.size() != prefix.size() + kUniqueSuffix.size() ||
        !name.starts_with(prefix)) {
        return false;
    }
    // mkstemp fills the suffix with letters and digits only.
    return std::all_of(
        name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
}

} // namespace quarry
