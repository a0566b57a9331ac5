#include "app/views/inspector/inspector_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "app/model/window/theme.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/rule.h"
#include "app/views/theme_color.h"

namespace quarry::InspectorWidgets {

QString qs(const std::string& text) {
    return shownText(text);
}

QWidget* separator() {
    auto* line = horizontalRule();
    line->setObjectName(QStringLiteral("inspectorSeparator"));
    return line;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* section(int spacing, QVBoxLayout** layout) {
    auto* widget = new QWidget;
    *layout = column(widget, spacing);
    return widget;
}

} // namespace quarry::InspectorWidgets
