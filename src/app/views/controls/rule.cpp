#include "app/views/controls/rule.h"

#include <QPalette>
#include <QWidget>

#include "app/views/theme_color.h"

namespace quarry {

namespace {

QWidget* rule(bool horizontal) {
    auto* line = new QWidget;
    fillBackground(line, Theme::separator);
    if (horizontal) {
        line->setFixedHeight(1);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        line->setFixedWidth(1);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return line;
}

} // namespace

QWidget* horizontalRule() {
    return rule(true);
}

QWidget* verticalRule() {
    return rule(false);
}

void fillBackground(QWidget* widget, ThemeColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace quarry
