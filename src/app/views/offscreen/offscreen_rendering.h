#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace quarry {

// Pictures of views without a display (snapshots, tests): the offscreen platform at a logical
// DPI of 96 and a scale factor of 1, so the same fonts give the same pixels on every machine.
// Call before the QApplication is constructed; it overrides what the environment says.
void useOffscreenRendering();

// The widget as it would appear on screen: polished, laid out at its current size (its size
// hint when it has none yet), then grabbed.
QImage renderWidget(QWidget& widget);

// renderWidget saved as PNG at `path` (folders created); false when it cannot be written.
bool saveWidgetPng(QWidget& widget, const QString& path);

} // namespace quarry
