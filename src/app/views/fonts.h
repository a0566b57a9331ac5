#pragma once

#include <QFont>

namespace quarry {

enum class FontDesign {
    text,       // Inter
    monospaced, // JetBrains Mono
};

// The one way views make a font. `pixelSize` is the size the design gives in points, which are
// logical pixels here; Qt draws text at whole pixel sizes only, so a half size (10.5, 11.5)
// becomes the whole size below it. The fonts come from Debian
// (fonts-inter, fonts-jetbrains-mono) so that layouts and pictures do not depend on the
// desktop's fonts.
QFont uiFont(qreal pixelSize, QFont::Weight weight = QFont::Normal,
             FontDesign design = FontDesign::text);

} // namespace quarry
