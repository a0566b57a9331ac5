#include "app/views/controls/plain_label.h"

namespace quarry {

PlainLabel::PlainLabel(const QString& text, const QFont& font, const QColor& colour,
                       QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setColour(colour);
    setText(text);
}

void PlainLabel::setColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    setPalette(colours);
}

QColor PlainLabel::colour() const {
    return palette().color(QPalette::WindowText);
}

} // namespace quarry
