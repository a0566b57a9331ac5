#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace quarry {

// One run of text as something paints it, in the painted device's coordinates. Clipping is
// not applied: a box that reaches past where it may be seen is text cut short.
struct DrawnText {
    QString text;
    QRectF box;
};

// The texts that `paint` draws on a device of `size`, and nothing else.
std::vector<DrawnText> drawnTexts(QSize size, const std::function<void(QPainter&)>& paint);
// The texts `widget` itself paints (its children left out).
std::vector<DrawnText> drawnTexts(QWidget& widget);

} // namespace quarry
