#include "core/text/bounded_json.h"

#include <cerrno>
#include <cstring>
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
// budget as one of ordinary records.
class LimitCheck final : public json::json_sax_t {
public:
    explicit LimitCheck(std::size_t memoryBudget) : m_budget(memoryBudget) {}

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t& text) override { return value(kStringCost + heapCost(text.size())); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& name) override { return charge(kMemberCost + heapCost(name.size())); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        syntaxError = e.what();
        return false;
    }

    std::string syntaxError;
    bool tooDeep = false;
    bool tooLarge = false;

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
    // Members were charged at their key; elements of an array (and the root) take a slot.
    bool value(std::size_t ownCost) {
        if (++m_values > kMaxValues)
            tooLarge = true;
        const bool inObject = !m_containers.empty() && m_containers.back();
        return charge(ownCost + (inObject ? 0 : kElementCost));
    }
    bool scalar() { return value(0); }
    bool open(bool isObject) {
        if (m_containers.size() >= static_cast<std::size_t>(kMaxDepth)) {
            tooDeep = true;
            return false;
        }
        if (!value(kContainerCost))
            return false;
        m_containers.push_back(isObject);
        return true;
    }
    bool close() {
        m_containers.pop_back();
        return true;
    }

    std::size_t m_budget;
    std::size_t m_cost = 0;
    std::size_t m_values = 0;
    std::vector<bool> m_containers; // the open containers, innermost last; true for an object
};

} // namespace

Result<json, ParseError> parse(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes)
        return unexpected(ParseError{ParseFailure::tooLarge, {}});
    LimitCheck check(kMemoryFloor + kMemoryPerByte * text.size());
    const bool wellFormed = json::sax_parse(text.begin(), text.end(), &check);
    if (check.tooDeep)
        return unexpected(ParseError{ParseFailure::tooDeep, {}});
    if (check.tooLarge)
        return unexpected(ParseError{ParseFailure::tooLarge, {}});
    if (!wellFormed)
        return unexpected(ParseError{ParseFailure::syntaxError, check.syntaxError});
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        return unexpected(ParseError{ParseFailure::syntaxError, e.what()});
    } catch (const std::bad_alloc&) {
        return unexpected(ParseError{ParseFailure::tooLarge, {}});
    }
}

Result<json, ParseError> parseFile(const std::filesystem::path& file, std::size_t maxBytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return unexpected(ParseError{ParseFailure::unreadable, std::strerror(errno)});
    // Read one byte past the limit to see whether the file goes beyond it; a file that grows
    // while being read is judged on what was read.
    std::string bytes;
    char buffer[1 << 16];
    while (bytes.size() <= maxBytes && in.read(buffer, sizeof buffer).gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return unexpected(ParseError{ParseFailure::unreadable, std::strerror(EIO)});
    return parse(bytes, maxBytes);
}

} // namespace quarry::bounded_json
