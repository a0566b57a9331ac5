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

// Replaces the file at `path` with `contents` as a whole: the text goes to an unnamed file in
// the same directory (O_TMPFILE; a temporary file of a unique name where the file system has
// none), which is flushed to disk, linked under a temporary name and renamed over the target,
// and the directory is flushed too. A reader never sees half a file, a failed write leaves the
// old one untouched, a finished one survives a crash, and a writer killed before the end leaves
// nothing (or, killed between link and rename, a whole temporary). A mode the file system cannot
// hold (FAT) does not fail the write: the file keeps the one the file system gives. Temporaries
// of this name that killed writers left are removed after a write. Returns 0, or the errno value
// of the step that failed.
int writeFileAtomically(const std::string& path, std::string_view contents,
                        FileAccess access = FileAccess::asBefore);

// Removes the temporaries of `path` that killed writers left: those whose lock is free. Files
// that only look like them (a user's ".name.backup") are never touched.
void removeLeftoverTemporaries(const std::string& path);

// Whether `name` is the name writeFileAtomically gives its temporary file for a file named
// `target` in the same folder: "." + target + ".quarrymap-tmp." and six letters or digits. Its
// writer holds an exclusive flock on it until it is renamed; a process killed meanwhile may
// leave one behind.
bool isTemporaryNameFor(std::string_view name, std::string_view target);

} // namespace quarry
