#pragma once

namespace quarry {

// Points standard input, output and error at /dev/null where they were closed at start
// (`quarrymap --scan ... >&-`). Otherwise the first sockets the engine opens take descriptors
// 0 to 2, and the result is written into a socket. Call first in main, before any thread.
// Returns false when /dev/null could not be opened.
bool reopenClosedStandardDescriptors();

} // namespace quarry
