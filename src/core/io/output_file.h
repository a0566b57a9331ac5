#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarry {

// Writes the command's result to the --output path as the user meant it:
// - a missing path or a regular file is replaced whole and atomically (writeFileAtomically);
//   through a symbolic link, even a dangling one, the link's target is replaced and the link
//   kept;
// - /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are this process's own
//   descriptors and are written in place, whatever they are open on;
// - a character or block device or a FIFO is opened and written in place (a FIFO waits for
//   its reader), and a listening Unix socket is connected to and written: a device node is
//   never replaced by a file.
// Returns 0, or the errno value of the step that failed.
int writeOutputFile(const std::string& path, std::string_view contents);

// Why a file was not written where only a file may be.
struct FileWriteFailure {
    enum class Reason {
        notRegularFile, // a FIFO, a device or one of this process's descriptors
        socket,
        system, // `error` holds the errno value
    };
    Reason reason = Reason::system;
    int error = 0;
};

// Whether `path` is a missing name or a regular file, which writeRegularFile replaces; else why
// not. Only the path's status is read: nothing is opened.
std::optional<FileWriteFailure> regularFileRefusal(const std::string& path);

// Writes where a user chose a file, from a thread that must never wait on a reader or a device:
// a missing path or a regular file is replaced as writeOutputFile does; anything else is refused
// and never opened. The destination itself is not opened either way (a new file is renamed over
// it), so a FIFO put in its place meanwhile is replaced, not waited on.
std::optional<FileWriteFailure> writeRegularFile(const std::string& path,
                                                 std::string_view contents);

} // namespace quarry
