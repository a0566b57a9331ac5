#pragma once

#include "core/model/preferences_store.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace quarry {

// Brings a store up to date with its file when another process (a window, the command line,
// an editor) changes it, and tells. The folder is watched as well as the file, because a
// writer replaces the file by renaming a new one over it, which ends a watch on the file;
// while the folder does not exist yet, the nearest one above it is. Changes that come close
// together are taken at once, a moment after the last. A store that writes on a worker reads
// there too, and its values changed are told here on the main thread. Lives on the main thread.
class PreferencesWatch : public QObject {
    Q_OBJECT

public:
    // A store without a file (file()) is never changed elsewhere: nothing is watched.
    explicit PreferencesWatch(std::shared_ptr<PreferencesStore> store, QObject* parent = nullptr);

signals:
    // The store took values that another writer changed.
    void changed();

private:
    void watch();
    void follow();

    std::shared_ptr<PreferencesStore> m_store;
    std::filesystem::path m_file;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    // Released first: no event of the store's worker reaches this once it is gone.
    std::shared_ptr<void> m_listening;
};

} // namespace quarry
