#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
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
    // The file held more than a scan covers: `targets` are its first addresses, up to this line.
    std::optional<int> cutAtLine;

    // Reads the file with the engine's parser: `unreadable` for a file that cannot be read as
    // UTF-8 text (too large included) or is not a regular file, `noTargets` when no entry gave
    // an address. A stop request ends the reading early; what it returns is to be dropped.
    static Result<ImportedTargets, TargetFileParser::ParseError>
    load(const std::filesystem::path& file, std::stop_token stop = {});

    friend bool operator==(const ImportedTargets&, const ImportedTargets&) = default;
};

// What an import reports to the user.
struct ImportSummary {
    std::int64_t targetCount = 0;
    std::int64_t invalidLineCount = 0;
    std::optional<int> cutAtLine; // the list was cut to what a scan covers, at this line

    friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};

// What the user is told of a list cut to what a scan covers, naming the line where reading
// stopped, in the current language: the window's import and the command line say the same.
std::string listCutMessage(int cutAtLine);

} // namespace quarry
