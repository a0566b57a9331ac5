#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;

namespace quarry {

// The Alt letters of menu titles and items, in the menu bar and in every pop-up menu, written in
// their texts as Qt reads them: "&" before the letter, "&&" for an ampersand. Within one menu no
// two items share a letter, in either language.
//
// A text may carry a letter chosen by hand; that letter is kept. An item without one (its text
// comes from elsewhere: an operation's title, a connection's name) takes the first free letter
// that starts one of its words, else the first free letter or digit of its text. Only ASCII
// letters and digits are taken, so that every keyboard reaches them.
namespace MenuMnemonics {

// `text` without its marks: what the menu shows.
QString plain(const QString& text);

// `text` with its ampersands doubled, so that none of them reads as a mark.
QString escaped(const QString& text);

// The letter `text` marks, upper-cased, or a null character.
QChar letter(const QString& text);

// Gives every action of `actions` without a letter one of its own; separators are skipped.
void assign(const QList<QAction*>& actions);

// assign() over the items of `menu`, then of each of its submenus.
void assign(const QMenu& menu);

} // namespace MenuMnemonics

} // namespace quarry
