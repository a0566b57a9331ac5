#include "app/updater/install_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/updater/relaunch_helper.h"
#include "app/updater/tree_removal.h"

namespace quarry::install_folder {

namespace fs = std::filesystem;

namespace {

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

} // namespace

Result<bundle_swap::Lock, int> make(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0) {
        return unexpected(errno);
    }
    auto lock = tryLock(folder);
    if (!lock) {
        return lock;
    }
    // Another start may have taken the new folder for a leftover before it was locked.
    if (!stillAt(*lock, folder)) {
        return unexpected(ENOENT);
    }
    return lock;
}

void removeLeftovers(const fs::path& root) {
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const fs::path folder = it->path();
        if (!folder.filename().string().starts_with(relaunch_helper::temporaryFolderPrefix)) {
            continue;
        }
        // Held while removing, so that no installation can take the folder meanwhile.
        const auto lock = tryLock(folder);
        struct stat info {};
        if (!lock || ::fstat(lock->descriptor(), &info) != 0 || info.st_uid != ::geteuid() ||
            !stillAt(*lock, folder)) {
            continue; // in use, a link, not a folder, or another user's
        }
        tree_removal::removeTree(folder);
    }
}

} // namespace quarry::install_folder
