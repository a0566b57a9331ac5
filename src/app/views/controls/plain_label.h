#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace quarry {

// A label of the window: plain text (outside text is never read as markup), its own
// font and colour, on whatever is behind it.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    PlainLabel(const QString& text, const QFont& font, const QColor& colour,
               QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const;
};

} // namespace quarry
