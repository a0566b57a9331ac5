#include "app/views/theme_color.h"

namespace quarry {

QColor toQColor(ThemeColor color, qreal opacity) {
    QColor result(color.red, color.green, color.blue);
    result.setAlphaF(float(opacity));
    return result;
}

QColor whiteAt(qreal opacity) {
    return toQColor(ThemeColor{255, 255, 255}, opacity);
}

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace quarry
