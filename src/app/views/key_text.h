#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringView>

namespace quarry {

// How a shortcut reads in the interface: "Ctrl+", "Alt+" and "Shift+" ("Maj+" in French) before
// the key, in that order, whatever order the modifiers were given in ("Ctrl+Maj+R"). Only the
// first combination of a sequence is shown. The language is read at each call.
QString keyText(const QKeySequence& shortcut);

// The same for a shortcut written with the design's glyphs: ⌘ is Ctrl, ⌥ Alt, ⇧ Shift and ⌃
// Ctrl too; the rest is the key ("⇧⌘R" gives "Ctrl+Shift+R", "⌘," gives "Ctrl+,").
QString keyTextFromGlyphs(QStringView glyphs);

} // namespace quarry
