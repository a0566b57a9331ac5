#include "core/io/output_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/io/atomic_file.h"
#include "core/io/text_sink.h"

namespace quarry {

namespace {

// The descriptor a path names in this process, for the paths that do.
std::optional<int> ownDescriptor(std::string_view path) {
    if (path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.starts_with(prefix)) {
            std::string_view digits = path.substr(prefix.size());
            int fd = -1;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
            if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) {
                return fd;
            }
        }
    }
    return std::nullopt;
}

int writeToDescriptor(int fd, std::string_view contents) {
    if (::fcntl(fd, F_GETFD) < 0) {
        return errno;
    }
    return FdSink(fd).write(contents);
}

// Opens the existing node and writes into it: a device, a FIFO.
int writeInPlace(const std::string& path, std::string_view contents) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return errno;
    }
    int error = FdSink(fd).write(contents);
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

int writeToSocket(const std::string& path, std::string_view contents) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return ENAMETOOLONG;
    }
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
    } else {
        error = FdSink(fd).write(contents);
    }
    ::close(fd);
    return error;
}

// Where a chain of symbolic links ends, for a chain whose last target does not exist yet.
std::optional<std::string> finalTarget(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
            return std::nullopt;
        }
        std::string next(target, static_cast<std::size_t>(length));
        if (!next.starts_with('/')) {
            const auto slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = std::move(next);
    }
    return std::nullopt;
}

// Missing, or a link to something missing: the file is made where the link points.
int makeMissingFile(const std::string& path, std::string_view contents) {
    auto target = finalTarget(path);
    return target ? writeFileAtomically(*target, contents) : ELOOP;
}

int replaceRegularFile(const std::string& path, std::string_view contents) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? writeFileAtomically(real.get(), contents) : errno;
}

} // namespace

int writeOutputFile(const std::string& path, std::string_view contents) {
    if (auto fd = ownDescriptor(path)) {
        return writeToDescriptor(*fd, contents);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? makeMissingFile(path, contents) : errno;
    }
    if (S_ISREG(info.st_mode)) {
        return replaceRegularFile(path, contents);
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (S_ISSOCK(info.st_mode)) {
        return writeToSocket(path, contents);
    }
    return writeInPlace(path, contents);
}

std::optional<FileWriteFailure> regularFileRefusal(const std::string& path) {
    using Reason = FileWriteFailure::Reason;
    // /dev/stdout and the like name a descriptor, whatever it is open on.
    if (ownDescriptor(path)) {
        return FileWriteFailure{Reason::notRegularFile};
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? std::nullopt
                               : std::optional(FileWriteFailure{Reason::system, errno});
    }
    if (S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        return FileWriteFailure{Reason::system, EISDIR};
    }
    return FileWriteFailure{S_ISSOCK(info.st_mode) ? Reason::socket : Reason::notRegularFile};
}

std::optional<FileWriteFailure> writeRegularFile(const std::string& path,
                                                 std::string_view contents) {
    if (auto refused = regularFileRefusal(path)) {
        return refused;
    }
    struct stat info {};
    const bool missing = ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
    const int error =
        missing ? makeMissingFile(path, contents) : replaceRegularFile(path, contents);
    if (error != 0) {
        return FileWriteFailure{FileWriteFailure::Reason::system, error};
    }
    return std::nullopt;
}

} // namespace quarry
