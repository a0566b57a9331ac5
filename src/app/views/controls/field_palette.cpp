#include "app/views/controls/field_palette.h"

#include <QLineEdit>

#include "app/model/window/theme.h"
#include "app/views/theme_color.h"

namespace quarry {

void setFieldPalette(QLineEdit& field) {
    QPalette colours = field.palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, toQColor(Theme::text));
    colours.setColor(QPalette::PlaceholderText, toQColor(Theme::textFaint));
    colours.setColor(QPalette::Highlight, toQColor(Theme::accent, 0.35));
    colours.setColor(QPalette::HighlightedText, toQColor(Theme::text));
    field.setPalette(colours);
}

} // namespace quarry
