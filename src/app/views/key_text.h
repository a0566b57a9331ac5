#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringView>

namespace quarry {

// How a shortcut reads in the interface: "Ctrl+", "Alt+" and "Shift+" ("Maj+" in French) before
// the key, in that order, whatever order the modifiers were given in ("Ctrl+Maj+R"). Only the
// first combination of a sequence is shown. The language is read at each call.
QString keyText(const QKeySequence& shortcut);

// The name of a key that is a word rather than a character, in the current language, the one
// source of these names for the menus and the shortcuts sheet: Return (and the keypad's Enter)
// read "Entrée"/"Enter", Backspace "Retour arrière"/"Backspace", Escape "Échap"/"Esc", Delete
// "Suppr"/"Del", Space "Espace"/"Space". Other keys as Qt writes them ("R", ",", "F1").
QString keyName(Qt::Key key);

// The same words for Qt's own shortcut texts, which menus show, given as Qt spells them in
// English ("Return", "Backspace", "Shift"); an empty text for a word not named here.
QString shortcutWord(QStringView qtWord);

// The same for a shortcut written with the design's glyphs: ⌘ is Ctrl, ⌥ Alt, ⇧ Shift and ⌃
// Ctrl too; the rest is the key ("⇧⌘R" gives "Ctrl+Shift+R", "⌘," gives "Ctrl+,").
QString keyTextFromGlyphs(QStringView glyphs);

} // namespace quarry
