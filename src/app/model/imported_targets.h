#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/model/target_file_parser.h"
#include "core/result.h"

namespace quarry {

// A target list read from a file: while the controller holds one, a scan covers it in place of
// the range text.
struct ImportedTargets {
    std::filesystem::path url; // the file the list was read from
    // Unique, ascending, as the parser returns them.
    std::vector<std::string> targets;
    // Entries of the file that could not be used (refused entries, not whole lines).
    std::int64_t invalidLineCount = 0;

    // Reads the file with the engine's parser: `unreadable` for a file that cannot be read as
    // UTF-8 text (too large included) or is not a regular file, `noTargets` when no entry gave
    // an address.
    static Result<ImportedTargets, TargetFileParser::ParseError>
    load(const std::filesystem::path& file);

    friend bool operator==(const ImportedTargets&, const ImportedTargets&) = default;
};

// What an import reports to the user.
struct ImportSummary {
    std::int64_t targetCount = 0;
    std::int64_t invalidLineCount = 0;

    friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};

} // namespace quarry
