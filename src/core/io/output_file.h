#pragma once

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

} // namespace quarry
