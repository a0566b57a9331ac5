#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"

// The one way the program reads JSON that comes from outside it (saved scans, the preferences
// file, release documents, bundle files). nlohmann's parser itself never recurses, but copying,
// comparing and dumping a tree do, one stack frame per level: a document of a million nested
// arrays parses fine and then overflows the stack of whoever copies it. So nesting is refused
// while parsing, before any tree is built, and so are documents whose tree would cost far more
// memory than their text suggests.
namespace quarry::bounded_json {

// No document of ours nests more than a few levels; this leaves room and keeps every recursive
// walk of the tree a few kilobytes of stack.
inline constexpr int kMaxDepth = 64;
// How many values a document may hold, whatever its size.
inline constexpr std::size_t kMaxValues = 16u << 20;
// The tree built from a document may cost this much memory per byte of text, plus the floor
// (so that small documents of tiny values still read).
inline constexpr std::size_t kMemoryPerByte = 12;
inline constexpr std::size_t kMemoryFloor = 16u << 20;

enum class ParseFailure {
    unreadable,       // the file could not be opened or read
    tooLarge,         // more bytes than the reader allows, too many values or too costly a tree
    tooDeep,          // nested deeper than kMaxDepth
    syntaxError,      // not JSON
    invalidUnicode,   // a text holds a lone surrogate escape ("\ud800") or bytes that are not UTF-8
    numberOutOfRange, // JSON, but a number is beyond what a double holds (1e999)
    stopped,          // the reader was asked to stop before the end
};

// Where the text stops being JSON: 1-based line, and the column in characters (UTF-8 code
// points), as a person counts them in an editor.
struct TextPosition {
    std::size_t line = 0;
    std::size_t column = 0;

    friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// Plain facts, never the parser's own message: its English text and codes are for developers,
// so each reader words the failure for its own user.
struct ParseError {
    ParseFailure kind;
    // syntaxError: the offending character; numberOutOfRange: the number's first character;
    // invalidUnicode: the surrogate's escape, or the first byte that is not UTF-8.
    TextPosition position{};
    // unreadable: the errno value.
    int systemError = 0;
};

// What a reader that builds no tree is handed, in the order of the text. Containers open and
// close around their contents; a key comes before its member's value. Handlers may move from the
// texts they are given.
class Events {
public:
    virtual ~Events() = default;
    // null, a boolean or a number
    virtual void scalar(const nlohmann::json& value) = 0;
    virtual void string(std::string& text) = 0;
    virtual void key(std::string& name) = 0;
    // object or array
    virtual void open(nlohmann::json::value_t kind) = 0;
    virtual void close() = 0;
};

// Parses the text, refusing it (as a value, never an exception) when it is longer than
// `maxBytes`, nests deeper than kMaxDepth, would cost too much memory, or is not JSON.
Result<nlohmann::json, ParseError> parse(std::string_view text, std::size_t maxBytes);

// Reads the text as parse() does, under the same limits, but hands each value to `events` as it
// is read and builds no tree. On a refusal `events` has seen only part of the document; an
// allocation that fails in a handler is refused as too large. A stop request ends the reading
// at the next value: a read nobody waits for any more frees its memory at once.
std::optional<ParseError> parse(std::string_view text, std::size_t maxBytes, Events& events,
                                std::stop_token stop = {});

// The same over a file's contents; a file over `maxBytes` is refused before it is read.
Result<nlohmann::json, ParseError> parseFile(const std::filesystem::path& file,
                                             std::size_t maxBytes);

} // namespace quarry::bounded_json
