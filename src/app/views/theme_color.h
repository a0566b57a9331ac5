#pragma once

#include <QColor>

#include "app/model/window/theme.h"

namespace quarry {

// A palette colour as Qt draws it, at `opacity` (0 transparent, 1 opaque).
QColor toQColor(ThemeColor color, qreal opacity = 1.0);

// Pure white at `opacity`: the translucent fills of buttons, fields and tracks.
QColor whiteAt(qreal opacity);

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);

} // namespace quarry
