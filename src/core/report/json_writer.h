#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarry {

// A streaming writer of indented JSON (two spaces, one member or element per line, "[]" and
// "{}" when empty), much faster than building a document tree for exports of tens of
// thousands of hosts. Callers write object members in the order they want them (sorted, for
// our formats). Strings are escaped as JSON requires; "/" is left as it is, other text is kept
// as UTF-8, and bytes that are not UTF-8 become U+FFFD. Numbers are locale-independent.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : m_out(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(long long number);
    void value(int number) { value(static_cast<long long>(number)); }
    // Shortest text that reads back as the same double; the caller ensures it is finite.
    void value(double number);

    static void appendEscaped(std::string& out, std::string_view text);

private:
    void beforeValue();
    void close(char bracket);
    void newline(std::size_t depth);

    struct Level {
        bool empty = true;
    };
    std::string& m_out;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};

} // namespace quarry
