#include "view_snapshot.h"

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/views/offscreen/offscreen_rendering.h"

namespace quarry {

QString viewSnapshotFolder() {
    const QString configured = qEnvironmentVariable("QUARRYMAP_SNAPSHOT_DIR");
    return configured.isEmpty() ? QStringLiteral(QUARRYMAP_DEFAULT_SNAPSHOT_DIR) : configured;
}

QImage saveViewSnapshot(QWidget& widget, const QString& name) {
    const QString path = QDir(viewSnapshotFolder()).filePath(name + QStringLiteral(".png"));
    const QImage image = renderWidget(widget);
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(QDir().mkpath(viewSnapshotFolder()));
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return image;
}

} // namespace quarry
