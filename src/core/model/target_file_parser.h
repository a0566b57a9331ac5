#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace quarry {

// Reads a text or CSV file of scan targets: per line one or more comma-separated addresses,
// CIDR blocks or dash ranges; lines whose first non-blank character is "#" are comments.
//
// A block or range is refused when it holds more than maxAddresses addresses, or when it would
// take the collected targets past that limit. The first new single address past the limit ends
// the list and the reading: `targets` never holds more than a scan covers, and `cutAtLine` says
// where, so that a caller can say the file held more and what was kept. What comes after it is
// neither taken nor reported.
//
// Line numbers are those a text editor shows: every line counts, empty ones and comments
// included, and a line ends at a line feed, a carriage return or both together. The other
// breaks (VT, FF, NEL, U+2028, U+2029) still separate entries but start no new numbered line.
class TargetFileParser {
public:
    static constexpr std::int64_t maxAddresses = 65'536;
    // Larger files are refused as unreadable rather than read into memory; a regular file is
    // refused by its size before any of it is read.
    static constexpr std::uintmax_t maxFileBytes = 64 * 1024 * 1024;
    // Refused entries past this many are counted, not kept: a file of junk costs no memory.
    static constexpr std::size_t maxListedInvalidLines = 100;

    struct InvalidLine {
        // 1-based, as a text editor numbers the lines.
        int lineNumber = 0;
        // The refused entry, trimmed (not the whole line).
        std::string content;

        friend bool operator==(const InvalidLine&, const InvalidLine&) = default;
    };

    struct Result {
        // Unique addresses, ascending by value, dotted decimal.
        std::vector<std::string> targets;
        // The first maxListedInvalidLines refused entries, in the order met.
        std::vector<InvalidLine> invalidLines;
        // Every refused entry, listed or not.
        std::int64_t invalidLineCount = 0;
        // Entries accepted, duplicates included (a block counts once).
        int parsedTokenCount = 0;
        // The line of the first new address past maxAddresses: `targets` holds the first
        // maxAddresses addresses of the file, and nothing from there on was read.
        std::optional<int> cutAtLine;
    };

    class ParseError {
    public:
        enum class Kind {
            unreadable,
            noTargets,
        };
        // Why an unreadable file could not be read, where a person can act on it.
        enum class Reason {
            other,
            isFolder,
            trailingSlash, // the path ends in "/" but names no folder
            tooLarge,
            notRegularFile, // a pipe, FIFO or device where only files are read
            socket,         // a socket, which no one reads as a file
            notUtf8,
        };

        // `error`: the errno value behind Reason::other, when there is one.
        static ParseError unreadable(std::filesystem::path file, Reason reason = Reason::other,
                                     int error = 0);
        static ParseError noTargets();

        Kind kind() const { return m_kind; }
        Reason reason() const { return m_reason; }
        int error() const { return m_error; }
        const std::filesystem::path& file() const { return m_file; }
        // "Could not read <file name>." / "The file contains no valid IP address, CIDR, or
        // range." in the current language; a known reason follows the file name.
        std::string description() const;

    private:
        ParseError(Kind kind, std::filesystem::path file, Reason reason, int error)
            : m_kind(kind), m_reason(reason), m_error(error), m_file(std::move(file)) {}

        Kind m_kind;
        Reason m_reason;
        int m_error = 0;
        std::filesystem::path m_file;
    };

    // Reads the file, or any readable stream (a pipe, a FIFO, /dev/stdin). A stream is read to
    // its end or to the cut, whichever comes first: what follows the cut is not read. A regular
    // file, bounded by its size, is read to its end, and what follows the cut is only checked to
    // be text. Unreadable when it cannot be read, is a folder, is a regular file larger than
    // maxFileBytes, gives more than maxFileBytes before the end of its reading, or is not UTF-8
    // up to there. Never reports noTargets: an empty `targets` is the caller's to report. A stop
    // request ends the reading early with part of the result, which the caller drops.
    // A window's import reads only regular files: a FIFO or a device could hold its thread until
    // a writer comes or forever.
    enum class Sources {
        anyStream,
        regularFilesOnly,
    };
    static quarry::Result<Result, ParseError> parse(const std::filesystem::path& file,
                                                    Sources sources = Sources::anyStream,
                                                    std::stop_token stop = {});
    static Result parseText(std::string_view text, std::stop_token stop = {});
};

} // namespace quarry
