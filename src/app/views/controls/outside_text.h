#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quarry {

// Text from outside the program (host, service and file names, labels, banners) shown as
// written wherever Qt would read it as something else, and cut to what a view can show.

// At most this many characters of an outside text are shown: no view is wider or taller, and
// measuring a whole name of a saved scan (which may be megabytes long) at every layout and paint
// would hold the window for seconds.
inline constexpr qsizetype kShownCharacters = 500;

// The text, cut after kShownCharacters characters (never inside one), with an ellipsis when
// cut. Only the part shown is converted.
QString shownText(std::string_view text);
QString shownText(const QString& text);
// The same, as UTF-8 for a text that is composed before it is shown.
std::string shownUtf8(std::string_view text);

// A tooltip, cut as shownText: Qt renders a tooltip that looks like markup ("<b>x</b>", "<img
// src=…>") as rich text; such a text is escaped, its line breaks kept.
QString plainToolTip(const QString& text);
QString plainToolTip(const std::string& text);

// A menu entry, cut as shownText: Qt reads "&" as the mark of a keyboard mnemonic ("R&D lab" would
// show "RD lab").
QString plainMenuText(const QString& text);
QString plainMenuText(const std::string& text);

} // namespace quarry
