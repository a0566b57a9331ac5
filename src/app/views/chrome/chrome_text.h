#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "app/views/text.h"

namespace quarry {

// `text` followed by the shortcut written with the design's glyphs, as the user's keyboard
// names it: "Discover devices (Ctrl+R)".
QString withShortcut(const QString& text, std::u16string_view glyphs);

} // namespace quarry
