#pragma once

#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/model/target_file_parser.h"

namespace quarry {

// Reads a target list piece by piece, as its bytes come: a pipe is read only up to the line
// where the list is cut, never to its end. Fed in any pieces, it gives what
// TargetFileParser::parseText gives for their concatenation: an entry, or a line break that
// needs the next byte to be known (CR before a possible LF, a break of two or three bytes),
// waits for the next piece or for finish().
//
// The bytes are taken as they are; checking that they are UTF-8 is the caller's.
class TargetListReader {
public:
    explicit TargetListReader(std::stop_token stop = {});
    ~TargetListReader();
    TargetListReader(const TargetListReader&) = delete;
    TargetListReader& operator=(const TargetListReader&) = delete;

    // Reads what `bytes` completes; nothing once the list is cut or a stop was requested.
    void feed(std::string_view bytes);
    // False once the list is cut or a stop was requested: what follows would not be read.
    bool wantsMore() const;
    // Reads what is left as the end of the list and gives the result.
    TargetFileParser::Result finish();

private:
    class Collector;

    // Reads the entries of `bytes` whose end is known and returns how many bytes were read;
    // the rest starts an entry still open.
    std::size_t readComplete(std::string_view bytes, bool atEnd);
    void readPiece(std::string_view piece);
    void endLine(bool numbered);

    enum class LineKind {
        unknown, // no piece of the line read yet
        entries,
        comment,
    };

    std::unique_ptr<Collector> m_collector;
    std::stop_token m_stop;
    std::string m_open;         // bytes of the entry still open
    std::size_t m_scanFrom = 0; // in m_open: bytes before hold no comma and no break
    int m_lineNumber = 1;
    LineKind m_line = LineKind::unknown;
};

} // namespace quarry
