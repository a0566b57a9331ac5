#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;
class QWidget;

namespace quarry {

// Small building blocks shared by the inspector's sections.
namespace InspectorWidgets {

// Outside text as the inspector shows it: cut to what a section can show (shownText).
QString qs(const std::string& text);

// The 1 px line between sections, in the separator colour, as wide as its column.
QWidget* separator();

// Sets the colour a label (or any widget) draws its text in.
void setTextColour(QWidget* widget, const QColor& colour);

// A column or row without margins, laid out on `owner`.
QVBoxLayout* column(QWidget* owner, int spacing);
QHBoxLayout* row(QWidget* owner, int spacing);

// A widget holding a column with `spacing`: the container of one section.
QWidget* section(int spacing, QVBoxLayout** layout);

} // namespace InspectorWidgets
} // namespace quarry
