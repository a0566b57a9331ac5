#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quarry {

// The text of the current language as Qt shows it: French first, English second.
QString localized(std::string_view french, std::string_view english);
// A UTF-8 text from the models.
QString qtext(std::string_view text);
// `text` followed by the shortcut written with the design's glyphs, as the user's keyboard
// names it: "Discover devices (Ctrl+R)".
QString withShortcut(const QString& text, std::u16string_view glyphs);

} // namespace quarry
