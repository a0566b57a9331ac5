#include "app/updater/install_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "app/updater/relaunch_helper.h"
#include "app/updater/tree_removal.h"

namespace quarry::install_folder {

namespace fs = std::filesystem;

namespace {

// A folder is made under a name the sweep passes over until it is locked, and only then named as
// installations name theirs: no sweep can see it unlocked under that name.
constexpr std::string_view unnamedPrefix = ".QuarrymapUpdate-";
// A folder still unnamed is being made right now, or was left by an installation stopped by force
// in that instant: only one this old is taken for a leftover, since the sweep's own lock on a
// folder being made would stop it from being made.
constexpr std::chrono::minutes unnamedLeftoverAge{10};

// The lock on `folder` itself, without waiting. A link in its place is refused (ELOOP).
Result<bundle_swap::Lock, int> tryLock(const fs::path& folder) {
    return bundle_swap::Lock::onFolder(folder, O_NOFOLLOW, LOCK_EX | LOCK_NB);
}

// Whether the locked folder is still the one at `folder`: one removed or replaced after it
// was opened is not.
bool stillAt(const bundle_swap::Lock& lock, const fs::path& folder) {
    struct stat held {};
    struct stat named {};
    return ::fstat(lock.descriptor(), &held) == 0 && held.st_nlink > 0 &&
           ::lstat(folder.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Whether `info` was last changed long enough ago to be an unnamed leftover.
bool oldEnough(const struct stat& info) {
    const std::chrono::system_clock::time_point changed(std::chrono::seconds(info.st_mtim.tv_sec));
    return std::chrono::system_clock::now() - changed >= unnamedLeftoverAge;
}

// Gives `unnamed` the name `folder` unless something is there already: 0, or the errno.
int name(const fs::path& unnamed, const fs::path& folder) {
    if (::renameat2(AT_FDCWD, unnamed.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return errno;
    }
    // A file system that cannot refuse to replace: the check and the rename are two steps, but
    // the names are new ones.
    struct stat existing {};
    if (::lstat(folder.c_str(), &existing) == 0) {
        return EEXIST;
    }
    return ::rename(unnamed.c_str(), folder.c_str()) == 0 ? 0 : errno;
}

} // namespace

Result<bundle_swap::Lock, int> make(const fs::path& folder) {
    std::string pattern = (folder.parent_path() / (std::string(unnamedPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return unexpected(errno);
    }
    const fs::path unnamed = pattern;
    auto lock = tryLock(unnamed);
    const int error = !lock ? lock.error() : name(unnamed, folder);
    if (error != 0) {
        ::rmdir(unnamed.c_str());
        return unexpected(error);
    }
    return lock;
}

void removeLeftovers(const fs::path& root) {
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const fs::path folder = it->path();
        const std::string name = folder.filename().string();
        const bool unnamed = name.starts_with(unnamedPrefix);
        if (!unnamed && !name.starts_with(relaunch_helper::temporaryFolderPrefix)) {
            continue;
        }
        // Not even locked for a look while it may be being made.
        struct stat info {};
        if (unnamed && (::lstat(folder.c_str(), &info) != 0 || !oldEnough(info))) {
            continue;
        }
        // Held while removing, so that no installation can take the folder meanwhile.
        const auto lock = tryLock(folder);
        if (!lock || ::fstat(lock->descriptor(), &info) != 0 || info.st_uid != ::geteuid() ||
            !stillAt(*lock, folder) || (unnamed && !oldEnough(info))) {
            continue; // in use, a link, not a folder, another user's, or just made
        }
        tree_removal::removeTree(folder);
    }
}

} // namespace quarry::install_folder
