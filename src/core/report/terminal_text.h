#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from the network (names, titles, banners) reaches a terminal through the text report.
namespace quarry::TerminalText {

// The text with every control character (C0, DEL, C1) and every invalid UTF-8 sequence
// replaced by U+FFFD, so a peer cannot move the cursor, recolour or retitle the terminal, or
// break a report line in two. Printable text is unchanged. With `keepLayout`, tabs, line feeds
// and carriage returns stay (for formats that quote them, such as CSV).
std::string printable(std::string_view text, bool keepLayout = false);

// True when printable() would change nothing.
bool isPrintable(std::string_view text, bool keepLayout = false);

// The number of user-perceived characters (grapheme clusters): an em dash, an accented
// letter, a decomposed accent or an emoji flag each count as one.
std::size_t characterCount(std::string_view text);

} // namespace quarry::TerminalText
