#pragma once

#include <string>
#include <string_view>

namespace quarry {

// Replaces the file at `path` with `contents` as a whole: the text goes to a temporary file in
// the same directory, which is flushed to disk and then renamed over the target, so a reader
// never sees half a file and a failed write leaves the old one untouched. Returns 0, or the
// errno value of the step that failed (the temporary file is then removed).
int writeFileAtomically(const std::string& path, std::string_view contents);

} // namespace quarry
