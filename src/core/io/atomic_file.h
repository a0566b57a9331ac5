#pragma once

#include <string>
#include <string_view>

namespace quarry {

// Who may read the file once it is written.
enum class FileAccess {
    // An existing file keeps its permissions; a new one gets what open(O_CREAT, 0666) would.
    asBefore,
    // Read and written by its owner alone (0600), whatever it had before: private settings.
    ownerOnly,
};

// Replaces the file at `path` with `contents` as a whole: the text goes to a temporary file of
// a unique name in the same directory, which is flushed to disk and then renamed over the
// target, and the directory is flushed too, so a reader never sees half a file, a failed write
// leaves the old one untouched and a finished one survives a crash. Returns 0, or the errno
// value of the step that failed (the temporary file is then removed).
int writeFileAtomically(const std::string& path, std::string_view contents,
                        FileAccess access = FileAccess::asBefore);

// Whether `name` is the name writeFileAtomically gives its temporary file for a file named
// `target` in the same folder: "." + target + "." and six letters or digits. A process killed
// while writing leaves one behind.
bool isTemporaryNameFor(std::string_view name, std::string_view target);

} // namespace quarry
