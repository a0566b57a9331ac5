#pragma once

#include "app/model/files/latest_file_work.h"
#include "app/model/files/saved_scan_reader.h"
#include "app/model/run/imported_targets.h"
#include "app/model/window/baseline_loader.h"
#include "app/model/window/document_services.h"
#include "app/model/window/export_maker.h"
#include "app/model/window/snapshot_saver.h"
#include "app/model/window/status_line.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace quarry {

// The window's files: saved scans opened and target lists imported here, saved scans saved
// (saver()), compared (baseline()) and exports made (exporter()) by a class each. Each dialog
// cancelled does nothing; success is flashed in the status line, failure is an alert, and a
// failure changes neither the results, the baseline nor the target list. Files are read and
// written on worker threads, one of each kind at a time, and only where a file is: a pipe or a
// device is never waited on. The status line names the file in work. Main thread only.
class Documents : public QObject {
    Q_OBJECT

public:
    explicit Documents(DocumentServices services, QObject* parent = nullptr);
    ~Documents() override;

    void openSnapshotPanel();
    // Opens a saved scan (whatever its name); also for files dropped or named at launch. The
    // file is read and decoded on a worker thread and shown when done; until then the window
    // keeps the current results. What the user does meanwhile that the document would undo
    // (another open or import, a range, a scan or a port scan) stops the read, and the status
    // line says so. A baseline being read goes on.
    void open(const std::filesystem::path& file);
    // The saved scan being read, until it is shown or its failure is an alert.
    const std::optional<std::filesystem::path>& openingFile() const;
    void importTargetsPanel();
    // Imports a target list (from the dialog or a drop), read on a worker thread like a saved
    // scan; another open or import, a range or a scan the user starts meanwhile stops it.
    void importTargets(const std::filesystem::path& file);
    // The target list being read, until it is installed or its failure is an alert.
    const std::optional<std::filesystem::path>& importingFile() const;

    SnapshotSaver& saver() const { return *m_saver; }
    BaselineLoader& baseline() const { return *m_baseline; }
    ExportMaker& exporter() const { return *m_exporter; }

    // Stops a saved scan or a target list still being read, which would undo what the user has
    // just done to the range, and says so in the status line.
    void cancelPendingReads();
    // Stops a saved scan being opened, which a port scan would undo, and says so.
    void cancelPendingOpen();
    // The user stops whatever file is being read (Escape): a saved scan, a target list and a
    // baseline, each saying so. A save goes on.
    void cancelEveryRead();
    // No file worker is left: every job has ended and freed what it made, apart from a latest
    // outcome that waits to land.
    bool fileReadersIdle() const;
    // A quit asked while a saved scan is being written or an export made waits for it: `quit`
    // runs once each is written, or copied for an export to the clipboard, the status line saying
    // meanwhile which is being finished; one that fails shows its alert and `quit` is dropped.
    // Gives false and keeps nothing when none is under way. Asked again, the latest `quit` is
    // kept.
    bool quitOnceSaved(std::function<void()> quit);

signals:
    void openingFileChanged();
    void importingFileChanged();

private:
    void showOpenedDocument(const std::filesystem::path& file, SavedScanReader::Outcome document);
    void showImportedTargets(Result<ImportedTargets, TargetFileParser::ParseError> imported);
    void reportImport(const ImportSummary& summary);
    void cancelPendingImport();
    // The save or export under way, if any, as the status line names it while a quit waits.
    std::optional<StatusLine::FileRead> workBeforeQuit() const;
    // After a save or an export: the quit waiting goes on once everything is written, or is
    // dropped when it failed.
    void writeEnded(bool done);
    // Tells the status line which file to name.
    void readsChanged();

    DocumentServices m_services;
    // What runs once the saves and exports under way are done.
    std::function<void()> m_quitOnceSaved;
    // Last, so their workers are joined before anything their outcomes reach goes.
    std::unique_ptr<SnapshotSaver> m_saver;
    std::unique_ptr<BaselineLoader> m_baseline;
    std::unique_ptr<ExportMaker> m_exporter;
    std::unique_ptr<SavedScanReader> m_documentReader;
    std::unique_ptr<LatestFileWork> m_targetReader;
};

} // namespace quarry
