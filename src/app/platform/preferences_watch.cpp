#include "app/platform/preferences_watch.h"

#include <QFile>

#include <chrono>
#include <system_error>

namespace quarry {

namespace {

// An editor's truncate and write, or a writer's new file and its rename, come this close.
constexpr std::chrono::milliseconds kQuietTime{50};

QString qtPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

bool isThere(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : ".";
}

// The folder the file is in, or the nearest one above it that exists.
std::filesystem::path nearestFolder(const std::filesystem::path& file) {
    std::filesystem::path folder = folderOf(file);
    while (!isThere(folder) && folder.has_parent_path() && folder.parent_path() != folder) {
        folder = folder.parent_path();
    }
    return folder;
}

} // namespace

PreferencesWatch::PreferencesWatch(std::shared_ptr<PreferencesStore> store, QObject* parent)
    : QObject(parent), m_store(std::move(store)) {
    const auto file = m_store ? m_store->file() : std::nullopt;
    if (!file) {
        return;
    }
    m_file = *file;
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietTime);
    connect(&m_quiet, &QTimer::timeout, this, &PreferencesWatch::follow);
    const auto changedOnDisk = [this] {
        watch();
        m_quiet.start();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changedOnDisk);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changedOnDisk);
    watch();
    m_listening = m_store->listen([this](PreferencesStore::WriterEvent event) {
        if (event == PreferencesStore::WriterEvent::valuesChanged) {
            QMetaObject::invokeMethod(this, &PreferencesWatch::changed, Qt::QueuedConnection);
        }
    });
}

void PreferencesWatch::watch() {
    const std::filesystem::path folder = nearestFolder(m_file);
    const QString folderPath = qtPath(folder);
    for (const QString& watched : m_watcher.directories()) {
        if (watched != folderPath) {
            m_watcher.removePath(watched);
        }
    }
    if (!m_watcher.directories().contains(folderPath) && isThere(folder)) {
        m_watcher.addPath(folderPath);
    }
    // A watch on the file stays with the file that was renamed away: watch the one there now.
    const QString file = qtPath(m_file);
    if (m_watcher.files().contains(file)) {
        m_watcher.removePath(file);
    }
    if (folder == folderOf(m_file) && isThere(m_file)) {
        m_watcher.addPath(file);
    }
}

void PreferencesWatch::follow() {
    if (m_store->reload()) {
        emit changed();
    }
}

} // namespace quarry
