#include "app/views/fonts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quarry {

namespace {

// Qt lays text out at whole pixel sizes (it rounds any fractional size it is given), so the
// design's half sizes must become whole ones. Halves round down: Inter is a little larger than
// the narrow system font the sizes were drawn for, and the texts must fit the same frames.
int wholePixels(qreal pixelSize) {
    return std::max(1, int(std::ceil(pixelSize - 0.5)));
}

} // namespace

QFont uiFont(qreal pixelSize, QFont::Weight weight, FontDesign design) {
    QFont font;
    if (design == FontDesign::monospaced) {
        font.setFamilies({QStringLiteral("JetBrains Mono")});
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    } else {
        font.setFamilies({QStringLiteral("Inter")});
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(wholePixels(pixelSize));
    font.setWeight(weight);
    font.setKerning(true);
    return font;
}

} // namespace quarry
