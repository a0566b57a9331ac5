#pragma once

#include <string>

namespace quarry {

// Why a bundle could not take the installed one's place and start, with the path it concerns
// (the bundle's folder name, or the program's path inside it); put into words in the language
// of the moment only when shown.
struct BundleDefect {
    enum class Kind {
        missing,
        symbolicLink,
        notFolder,
        notFile, // for the program: a folder or a special file
        notExecutable,
    };

    Kind kind = Kind::missing;
    std::string name;

    // "bin/quarrymap is not executable" in the current language, without a final stop.
    std::string description() const;

    bool operator==(const BundleDefect&) const = default;
};

} // namespace quarry
