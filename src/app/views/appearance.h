#pragma once

#include <QPalette>

class QApplication;

namespace quarry {

// The dark palette of every window, sheet and popover, built from Theme. There is no light
// variant.
QPalette darkPalette();

// Gives the application its one look: the Fusion style, darkPalette(), Inter at 13 px as the
// default font, and animations drawn at FrameClock's frame. Call once, right after constructing
// the QApplication.
void applyAppearance(QApplication& app);

} // namespace quarry
