#include "app/views/offscreen/offscreen_rendering.h"

#include "app/views/display_refresh.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace quarry {

void useOffscreenRendering() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

QImage renderWidget(QWidget& widget) {
    DisplayRefresh::flushAll(); // the picture shows what the next frame would
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    if (widget.size().isEmpty() || !widget.testAttribute(Qt::WA_Resized)) {
        widget.adjustSize();
    }
    return widget.grab().toImage();
}

bool saveWidgetPng(QWidget& widget, const QString& path) {
    const QImage image = renderWidget(widget);
    if (image.isNull() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    return image.save(path, "PNG");
}

} // namespace quarry
