#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace quarry {

// Renders `widget` and saves it as <snapshot folder>/<name>.png for a person to look at; the
// folder is $QUARRYMAP_SNAPSHOT_DIR, else build/snapshots. Returns the picture so that a test
// can sample colours in it. Fails the calling test when the file cannot be written.
QImage saveViewSnapshot(QWidget& widget, const QString& name);

// The folder saveViewSnapshot writes to.
QString viewSnapshotFolder();

} // namespace quarry
