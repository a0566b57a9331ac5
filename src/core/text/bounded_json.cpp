#include "core/text/bounded_json.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <new>
#include <vector>

namespace quarry::bounded_json {
namespace {

using nlohmann::json;

// A first pass over the text that builds nothing: it stops at the first syntax error, or as
// soon as the document nests too deeply, holds too many values or would cost too much memory
// once built, so the tree is only built for documents of bounded size and depth. The cost is
// an estimate of what nlohmann::json allocates for each value on x86-64 (a 16-byte slot, a map
// node per object member, a heap block per container and per long string), so that a document
// of tiny values ("{},{},...", about 80 bytes of tree for 3 bytes of text) is held to the same
// budget as one of ordinary records. A reader that builds no tree is held to it too, so that
// both accept the same documents. Events within the limits go on to `events`, when given.
class LimitCheck final : public json::json_sax_t {
public:
    LimitCheck(std::size_t memoryBudget, Events* events, std::stop_token stop)
        : m_budget(memoryBudget), m_events(events), m_stop(std::move(stop)) {}

    bool null() override { return scalar(nullptr); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
    bool string(string_t& text) override {
        if (!value(kStringCost + heapCost(text.size())))
            return false;
        if (m_events)
            m_events->string(text);
        return true;
    }
    // JSON text holds no binary values.
    bool binary(binary_t&) override { return value(0); }
    bool start_object(std::size_t) override { return open(json::value_t::object); }
    bool key(string_t& name) override {
        if (stopRequested() || !charge(kMemberCost + heapCost(name.size())))
            return false;
        if (m_events)
            m_events->key(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::value_t::array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& e) override {
        // The parser reports a number too large for a double after reading all of it.
        numberOutOfRange = dynamic_cast<const json::out_of_range*>(&e) != nullptr;
        // Only its message tells a text that is not Unicode from other syntax errors.
        const std::string_view message = e.what();
        loneSurrogate = message.find("invalid string: surrogate") != std::string_view::npos;
        notUtf8 = message.find("ill-formed UTF-8") != std::string_view::npos;
        // `position` counts the bytes read, the offending one (or the whole number) included.
        failedAt = position - std::min(position, numberOutOfRange ? lastToken.size() : 1);
        return false;
    }

    // The offset of the offending character (of the number's first one when out of range).
    std::size_t failedAt = 0;
    bool numberOutOfRange = false;
    bool loneSurrogate = false;
    bool notUtf8 = false;
    bool tooDeep = false;
    bool tooLarge = false;
    bool stopped = false;

private:
    // A map node with its key and value; an array slot with room to grow; the map or vector
    // object of a container; a string object. Each heap block adds malloc's 16 bytes.
    static constexpr std::size_t kMemberCost = 96;
    static constexpr std::size_t kElementCost = 32;
    static constexpr std::size_t kContainerCost = 64;
    static constexpr std::size_t kStringCost = 48;

    // Texts of up to 15 bytes live inside the string object.
    static std::size_t heapCost(std::size_t length) { return length > 15 ? length + 17 : 0; }

    bool charge(std::size_t bytes) {
        m_cost += bytes;
        if (m_cost > m_budget)
            tooLarge = true;
        return !tooLarge;
    }
    bool stopRequested() {
        stopped = stopped || m_stop.stop_requested();
        return stopped;
    }
    // Members were charged at their key; elements of an array (and the root) take a slot.
    bool value(std::size_t ownCost) {
        if (stopRequested())
            return false;
        if (++m_values > kMaxValues)
            tooLarge = true;
        const bool inObject = !m_containers.empty() && m_containers.back();
        return charge(ownCost + (inObject ? 0 : kElementCost));
    }
    template <typename T> bool scalar(T v) {
        if (!value(0))
            return false;
        if (m_events)
            m_events->scalar(json(v));
        return true;
    }
    bool open(json::value_t kind) {
        if (m_containers.size() >= static_cast<std::size_t>(kMaxDepth)) {
            tooDeep = true;
            return false;
        }
        if (!value(kContainerCost))
            return false;
        m_containers.push_back(kind == json::value_t::object);
        if (m_events)
            m_events->open(kind);
        return true;
    }
    bool close() {
        m_containers.pop_back();
        if (m_events)
            m_events->close();
        return true;
    }

    std::size_t m_budget;
    Events* m_events;
    std::stop_token m_stop;
    std::size_t m_cost = 0;
    std::size_t m_values = 0;
    std::vector<bool> m_containers; // the open containers, innermost last; true for an object
};

// The line and column of the character at `offset`; past the end, of the place after the last.
TextPosition positionAt(std::string_view text, std::size_t offset) {
    TextPosition position{1, 1};
    for (std::size_t i = 0; i < std::min(offset, text.size()); ++i) {
        if (text[i] == '\n') {
            ++position.line;
            position.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++position.column; // not a UTF-8 continuation byte
        }
    }
    return position;
}

// The "\uD800".."\uDFFF" escape that the parser refused at `offset`: it stops at the
// character after a high surrogate that no low one follows, at the last digit of the escape
// after it, or at the last digit of a lone low surrogate.
std::size_t surrogateEscapeBefore(std::string_view text, std::size_t offset) {
    constexpr std::size_t kFarthest = 11; // back from the second escape's last digit
    const std::size_t first = offset > kFarthest ? offset - kFarthest : 0;
    for (std::size_t i = std::min(offset, text.size()); i-- > first;) {
        if (text.compare(i, 2, "\\u") == 0 && i + 3 < text.size() &&
            (text[i + 2] == 'd' || text[i + 2] == 'D') &&
            std::string_view("89abcdefABCDEF").find(text[i + 3]) != std::string_view::npos) {
            return i;
        }
    }
    return offset;
}

// Where and why the text stops being JSON.
ParseError syntaxFault(std::string_view text, const LimitCheck& limits) {
    // A text cut inside a string is cut short, whatever the parser was reading.
    const bool cut = limits.failedAt >= text.size();
    if (limits.numberOutOfRange)
        return {ParseFailure::numberOutOfRange, positionAt(text, limits.failedAt)};
    if (limits.loneSurrogate && !cut)
        return {ParseFailure::invalidUnicode,
                positionAt(text, surrogateEscapeBefore(text, limits.failedAt))};
    if (limits.notUtf8 && !cut)
        return {ParseFailure::invalidUnicode, positionAt(text, limits.failedAt)};
    return {ParseFailure::syntaxError, positionAt(text, limits.failedAt)};
}

// One pass over the text under the limits, handing the events on to `events` when given.
std::optional<ParseError> check(std::string_view text, std::size_t maxBytes, Events* events,
                                std::stop_token stop = {}) {
    if (text.size() > maxBytes)
        return ParseError{ParseFailure::tooLarge};
    LimitCheck limits(kMemoryFloor + kMemoryPerByte * text.size(), events, std::move(stop));
    bool wellFormed = false;
    try {
        wellFormed = json::sax_parse(text.begin(), text.end(), &limits);
    } catch (const std::bad_alloc&) {
        return ParseError{ParseFailure::tooLarge};
    }
    if (limits.stopped)
        return ParseError{ParseFailure::stopped};
    if (limits.tooDeep)
        return ParseError{ParseFailure::tooDeep};
    if (limits.tooLarge)
        return ParseError{ParseFailure::tooLarge};
    if (!wellFormed)
        return syntaxFault(text, limits);
    return std::nullopt;
}

} // namespace

std::optional<ParseError> parse(std::string_view text, std::size_t maxBytes, Events& events,
                                std::stop_token stop) {
    return check(text, maxBytes, &events, std::move(stop));
}

Result<json, ParseError> parse(std::string_view text, std::size_t maxBytes) {
    if (auto refused = check(text, maxBytes, nullptr))
        return unexpected(std::move(*refused));
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        return unexpected(
            ParseError{ParseFailure::syntaxError, positionAt(text, e.byte == 0 ? 0 : e.byte - 1)});
    } catch (const json::exception&) {
        return unexpected(ParseError{ParseFailure::syntaxError});
    } catch (const std::bad_alloc&) {
        return unexpected(ParseError{ParseFailure::tooLarge});
    }
}

Result<json, ParseError> parseFile(const std::filesystem::path& file, std::size_t maxBytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return unexpected(ParseError{ParseFailure::unreadable, {}, errno});
    // Read one byte past the limit to see whether the file goes beyond it; a file that grows
    // while being read is judged on what was read.
    std::string bytes;
    char buffer[1 << 16];
    while (bytes.size() <= maxBytes && in.read(buffer, sizeof buffer).gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return unexpected(ParseError{ParseFailure::unreadable, {}, EIO});
    return parse(bytes, maxBytes);
}

} // namespace quarry::bounded_json
