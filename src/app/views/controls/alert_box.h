#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QMessageBox;
class QWidget;

namespace quarry {

// The window's alerts: a desktop message box with a title, a message and one OK button. Titles
// and messages carry file names and error texts, so both are plain text. The message takes the
// width of a desktop message box before it wraps, and it wraps only at spaces: Qt would also
// break after a hyphen, cutting a file name such as "big-targets.txt" in two. No line starts
// with ":", ";", "!", "?" or "»" nor ends with "«": French sets them apart with a space, and
// they stay with their word as a no-break space would keep them. A word too long for the widest
// column is cut only where a line is full. The box's own label keeps the text as it is, so what
// is copied from the alert is the real name. Ctrl+C copies the title and the message, a blank
// line between them. Its button has no icon, as no button of the window has.
namespace AlertBox {

// The narrowest and the widest the message's column is made before it wraps.
constexpr int narrowestMessage = 300;
constexpr int widestMessage = 420;

// A new box, not yet shown, that deletes itself when closed.
QMessageBox* make(const QString& title, const QString& message, QWidget* parent);

// The width for `message` in `font`, at least `atLeast`: the whole of each line when it fits
// within the widest column, else the widest column, widened to hold the longest word while
// that stays reasonable.
int messageWidth(const QString& message, const QFont& font, int atLeast = 0);

// The lines `message` is shown in at `width`: each paragraph broken at spaces, a mark kept with
// its word, and a word wider than `width` cut where each of its lines is full.
QStringList lines(const QString& message, const QFont& font, int width);

} // namespace AlertBox

} // namespace quarry
