#include "app/updater/bundle_swap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/updater/tree_removal.h"

namespace quarry::bundle_swap {

namespace fs = std::filesystem;

namespace {

Result<Lock, int> lockFolderOf(const fs::path& bundle, int operation) {
    const fs::path folder = bundle.parent_path().empty() ? fs::path(".") : bundle.parent_path();
    return Lock::onFolder(folder, 0, operation);
}

Result<fs::path, int> makeFolderBeside(const fs::path& bundle, const std::string& kind) {
    std::string pattern =
        (bundle.parent_path() / ("." + bundle.filename().string() + kind + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return unexpected(errno);
    }
    return fs::path(pattern);
}

std::string errorText(int error) {
    return std::strerror(error);
}

} // namespace

Result<Lock, int> Lock::tryAcquire(const fs::path& bundle) {
    return lockFolderOf(bundle, LOCK_EX | LOCK_NB);
}

Result<Lock, int> Lock::acquire(const fs::path& bundle) {
    return lockFolderOf(bundle, LOCK_EX);
}

Result<Lock, int> Lock::onFolder(const fs::path& folder, int extraOpenFlags, int operation) {
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraOpenFlags);
    if (opened < 0) {
        return unexpected(errno);
    }
    // Above the standard descriptors and the numbers the helper receives its locks at.
    const int descriptor = ::fcntl(opened, F_DUPFD_CLOEXEC, 10);
    const int dupError = errno;
    ::close(opened);
    if (descriptor < 0) {
        return unexpected(dupError);
    }
    int status = 0;
    do {
        status = ::flock(descriptor, operation);
    } while (status != 0 && errno == EINTR);
    if (status != 0) {
        const int error = errno;
        ::close(descriptor);
        return unexpected(error);
    }
    return Lock::adopt(descriptor);
}

Lock Lock::adopt(int descriptor) {
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    return Lock(descriptor);
}

Lock::Lock(Lock&& other) noexcept : m_descriptor(other.m_descriptor) {
    other.m_descriptor = -1;
}

Lock& Lock::operator=(Lock&& other) noexcept {
    if (this != &other) {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        m_descriptor = other.m_descriptor;
        other.m_descriptor = -1;
    }
    return *this;
}

Lock::~Lock() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

Result<fs::path, int> makeStagingFolder(const fs::path& bundle) {
    return makeFolderBeside(bundle, ".update-");
}

void removeLeftovers(const fs::path& bundle) {
    const std::string prefix = "." + bundle.filename().string() + ".update-";
    std::error_code error;
    for (fs::directory_iterator it(bundle.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with(prefix)) {
            tree_removal::removeTree(it->path());
        }
    }
}

int exchange(const fs::path& a, const fs::path& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

std::optional<std::string> replaceBlocker(const fs::path& bundle) {
    struct stat info {};
    if (::lstat(bundle.c_str(), &info) != 0) {
        return bundle.string() + ": " + errorText(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return bundle.string() + " is not a folder";
    }
    const uid_t user = ::geteuid();
    if (user != 0 && info.st_uid != user) {
        return bundle.string() + " belongs to another user";
    }
    // Two throwaway folders made and exchanged where the swap will happen: this answers for
    // permissions, read-only mounts and file systems without the exchange alike.
    const auto first = makeFolderBeside(bundle, ".probe-");
    if (!first) {
        return bundle.parent_path().string() + ": " + errorText(first.error());
    }
    const auto second = makeFolderBeside(bundle, ".probe-");
    int error = second ? exchange(*first, *second) : second.error();
    ::rmdir(first->c_str());
    if (second) {
        ::rmdir(second->c_str());
    }
    if (error != 0) {
        return bundle.parent_path().string() + ": " + errorText(error);
    }
    return std::nullopt;
}

} // namespace quarry::bundle_swap
