#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace quarry {

// The design names its icons by symbol name ("wifi", "lock.shield", "chevron.down"). They are
// drawn from the Material Icons font (fonts-material-design-icons-iconfont) by codepoint, through
// the one table in symbols.cpp. A name missing from the table draws nothing but keeps its space,
// so a layout never shifts because an icon is unknown.

struct SymbolGlyph {
    char32_t codepoint = 0;
    // Drawn mirrored left to right ("sidebar.left" is the mirrored right sidebar).
    bool mirrored = false;
};

std::optional<SymbolGlyph> symbolGlyph(std::string_view name);

// Every name of the table, for tests and pickers.
std::vector<std::string_view> symbolNames();

// The family the symbols are drawn from.
QString symbolFontFamily();

// The square a symbol of the design's `size` (the point size the design gives it, as for text)
// occupies, drawn or not. Material glyphs carry padding in their em square, so the square is
// larger than `size`, to give them the visual weight of text of that size.
QSizeF symbolBox(qreal size);

// Draws `name` centred in `frame` in `color`; an unknown name draws nothing. Glyphs are filled
// as outlines, so fractional sizes are exact. Main thread only (outlines are cached).
void drawSymbol(QPainter& painter, const QRectF& frame, std::string_view name, qreal size,
                const QColor& color);

// The symbol as an icon (menus, actions): a transparent square of symbolBox(size); an unknown
// name gives an empty square of that size, so menu texts stay aligned.
QIcon symbolIcon(std::string_view name, qreal size, const QColor& color);

} // namespace quarry
