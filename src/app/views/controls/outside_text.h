#pragma once

#include <QString>

#include <string>

namespace quarry {

// Text from outside the program (host, service and file names, labels, banners) shown as
// written wherever Qt would read it as something else.

// A tooltip: Qt renders a tooltip that looks like markup ("<b>x</b>", "<img src=…>") as rich
// text; such a text is escaped, its line breaks kept.
QString plainToolTip(const QString& text);
QString plainToolTip(const std::string& text);

// A menu entry: Qt reads "&" as the mark of a keyboard mnemonic ("R&D lab" would show "RD lab").
QString plainMenuText(const QString& text);
QString plainMenuText(const std::string& text);

} // namespace quarry
