#pragma once

#include "app/model/window/theme.h"

class QWidget;

namespace quarry {

// A 1-point rule in the separator colour, across the width or down the height.
QWidget* horizontalRule();
QWidget* verticalRule();

// Paints `widget`'s background in `color` (also under its children).
void fillBackground(QWidget* widget, ThemeColor color);

} // namespace quarry
