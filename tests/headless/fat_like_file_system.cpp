// Preloaded into a process to make every folder behave as a FAT or FUSE FAT mount does: no
// unnamed files (open with O_TMPFILE fails with EOPNOTSUPP) and no mode changes (fchmod fails
// with EPERM, or the errno in QUARRYMAP_TEST_FCHMOD_ERRNO; 0 lets them be). Each refusal adds a
// line to the file named by QUARRYMAP_TEST_REFUSALS, so that a test knows they happened.
#undef _FORTIFY_SOURCE
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool makesUnnamedFile(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

bool takesMode(int flags) {
    return (flags & O_CREAT) != 0 || makesUnnamedFile(flags);
}

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int refusedModeChange() {
    const char* chosen = std::getenv("QUARRYMAP_TEST_FCHMOD_ERRNO");
    return chosen != nullptr && *chosen != '\0' ? std::atoi(chosen) : EPERM;
}

using Open = int (*)(const char*, int, ...);
using OpenAt = int (*)(int, const char*, int, ...);

// Fails the call with `error`, after noting `what` was refused.
int refuse(const char* what, int error) {
    if (const char* log = std::getenv("QUARRYMAP_TEST_REFUSALS"); log != nullptr) {
        const int fd = next<Open>("open")(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)::write(fd, what, std::strlen(what));
            (void)::write(fd, "\n", 1);
            ::close(fd);
        }
    }
    errno = error;
    return -1;
}

int openVia(const char* name, const char* path, int flags, mode_t mode) {
    if (makesUnnamedFile(flags)) {
        return refuse("O_TMPFILE", EOPNOTSUPP);
    }
    return next<Open>(name)(path, flags, mode);
}

int openAtVia(const char* name, int folder, const char* path, int flags, mode_t mode) {
    if (makesUnnamedFile(flags)) {
        return refuse("O_TMPFILE", EOPNOTSUPP);
    }
    return next<OpenAt>(name)(folder, path, flags, mode);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = takesMode(flags) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return openVia("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = takesMode(flags) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return openVia("open64", path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = takesMode(flags) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return openAtVia("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = takesMode(flags) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return openAtVia("openat64", folder, path, flags, mode);
}

int fchmod(int fd, mode_t mode) {
    if (const int error = refusedModeChange(); error != 0) {
        return refuse("fchmod", error);
    }
    return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

} // extern "C"
