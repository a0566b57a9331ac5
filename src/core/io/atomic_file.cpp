#include "core/io/atomic_file.h"

#include "core/io/text_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarry {

namespace {

// The permissions a plain open(O_CREAT, 0666) would give: mkstemp creates files as 0600.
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

std::string temporaryPrefix(std::string_view target) {
    return "." + std::string(target) + ".";
}

} // namespace

int writeFileAtomically(const std::string& path, std::string_view contents, FileAccess access) {
    std::string::size_type slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        return EISDIR;
    }

    std::string pattern = directory + temporaryPrefix(name) + std::string(kUniqueSuffix);
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }

    int error = 0;
    if (::fchmod(fd, modeFor(path, access)) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = FdSink(fd).write(contents);
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.data(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.data());
        return error;
    }
    syncDirectory(directory);
    return 0;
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
