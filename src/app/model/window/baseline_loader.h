#pragma once

#include "app/model/files/latest_file_work.h"
#include "app/model/window/document_services.h"
#include "core/report/scan_snapshot.h"
#include "core/result.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quarry {

// The saved scan the results are compared with. It is read on a worker thread: the baseline in
// place stays until the new one lands, whatever else is opened or scanned meanwhile, as a
// comparison outlasts runs and opened scans. Only a newer comparison or a cancel ends the read.
// Success is flashed in the status line, failure is an alert. Main thread only.
class BaselineLoader : public QObject {
    Q_OBJECT

public:
    // `fileChanged` runs after comparingFileChanged.
    BaselineLoader(DocumentServices services, std::function<void()> fileChanged,
                   QObject* parent = nullptr);
    ~BaselineLoader() override;

    void compareSnapshotPanel();
    void compare(const std::filesystem::path& file);
    // The saved scan being read as the baseline, until it is set or its failure is an alert.
    const std::optional<std::filesystem::path>& comparingFile() const { return m_reader->file(); }
    // Stops the baseline being read, if any, and says so.
    void cancel();
    // Ends the comparison: the baseline in place and one being read.
    void clear();
    bool idle() const { return m_reader->idle(); }

signals:
    void comparingFileChanged();

private:
    void showComparedDocument(Result<ScanSnapshot, std::string> document);

    DocumentServices m_services;
    // Last, so that its worker is joined before anything its outcome reaches goes.
    std::unique_ptr<LatestFileWork> m_reader;
};

} // namespace quarry
