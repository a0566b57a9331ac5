#pragma once

#include "app/model/window/document_services.h"
#include "app/model/window/listed_hosts_job.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>

namespace quarry {

// Saved scans written from the window: the document is what is listed when the user confirms
// the file, whatever the list does after (a rescan, an open, hosts changed or removed); its
// hosts are copied a slice at a time between the window's events, and it is made, encoded and
// written on a worker, the file replaced in one step or left whole. Success is flashed in the
// status line, failure is an alert. Main thread only.
class SnapshotSaver : public QObject {
    Q_OBJECT

public:
    // `fileChanged` runs after savingFileChanged; `written` after each save, with whether it
    // was written.
    SnapshotSaver(DocumentServices services, std::function<void()> fileChanged,
                  std::function<void(bool saved)> written, QObject* parent = nullptr);
    ~SnapshotSaver() override;

    // Nothing without hosts, or while a save is being written.
    void saveSnapshotPanel();
    // The saved scan being written, until it is saved or its failure is an alert.
    const std::optional<std::filesystem::path>& savingFile() const { return m_job.file(); }
    bool idle() const { return m_job.idle(); }

signals:
    void savingFileChanged();

private:
    void showSaved(const std::filesystem::path& file, const std::optional<std::string>& failure);

    DocumentServices m_services;
    std::function<void(bool saved)> m_written;
    // Last, so that its worker is joined before anything its outcome reaches goes.
    ListedHostsJob m_job;
};

} // namespace quarry
