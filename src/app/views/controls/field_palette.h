#pragma once

class QLineEdit;

namespace quarry {

// Gives a line edit that paints its own rounded background the window's text, placeholder and
// selection colours, with no fill of the style's behind them.
void setFieldPalette(QLineEdit& field);

} // namespace quarry
