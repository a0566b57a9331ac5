#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quarry {

// The faults a person would see in a shown window, found by walking its widget tree: a visible
// label, button, check box, combo box or line edit that is smaller than its size hint needs for
// its text (one that wraps: shorter than its text needs at its width; a line edit: too low
// for a line), unless it draws its text elided with an added "…"; such a control cut by one of
// its ancestors (a scrolling viewport excepted); and two visible siblings placed by the same
// layout that overlap. Each fault is one line naming the widget (class, object name, text,
// where it sits) and the shortfall in pixels. Windows inside the tree (popovers, sheets) are
// left out: walk them on their own.
QStringList layoutFaults(QWidget& root);

} // namespace quarry
