#pragma once

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace quarry::test {

// The words of `text` that are English and not French, among those the updater's reasons and
// its libraries' messages use ("file", "not", "failed"…), in order; none for a French text.
inline std::vector<std::string> englishWordsIn(const std::string& text) {
    static const std::set<std::string> english{
        "the",       "is",        "not",        "no",       "could",  "cannot",      "failed",
        "write",     "read",      "readable",   "file",     "folder", "link",        "symbolic",
        "leaving",   "through",   "missing",    "modified", "unsafe", "unsupported", "entry",
        "entries",   "holds",     "beyond",     "bytes",    "larger", "than",        "space",
        "left",      "device",    "executable", "denied",   "error",  "unknown",     "unrecognized",
        "truncated", "malformed", "match",      "list",     "such",   "directory",   "too",
    };
    std::vector<std::string> found;
    std::string word;
    // Bytes of accented letters belong to their word: "exécutable" is not "executable".
    const auto isWordByte = [](unsigned char c) { return std::isalpha(c) || c >= 0x80; };
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && isWordByte(static_cast<unsigned char>(text[i]))) {
            word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
            continue;
        }
        if (english.contains(word)) {
            found.push_back(word);
        }
        word.clear();
    }
    return found;
}

} // namespace quarry::test
