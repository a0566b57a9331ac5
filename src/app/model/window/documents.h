#pragma once

#include "app/model/files/export_format.h"
#include "app/model/files/export_text.h"
#include "app/model/files/latest_file_work.h"
#include "app/model/files/saved_scan_reader.h"
#include "app/model/run/imported_targets.h"
#include "app/model/window/status_line.h"
#include "app/platform/clock.h"
#include "app/platform/desktop_services.h"
#include "core/report/export_service.h"
#include "core/report/scan_snapshot.h"
#include "core/result.h"

#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

class FrozenHostList;
class ScanController;
class SheetInputs;
class WindowPresentation;

// The window's files: saved scans opened, saved and compared, target lists imported, and
// exports copied or saved. Each dialog cancelled does nothing; success is flashed in the
// status line, failure is an alert, and a failure changes neither the results, the baseline
// nor the target list. Files are read and saved on worker threads, one of each kind at a
// time, and only where a file is: a pipe or a device is never waited on. Main thread only.
class Documents : public QObject {
    Q_OBJECT

public:
    // What the documents act on; all outlive them.
    struct Services {
        ScanController& scan;
        WindowPresentation& presentation;
        StatusLine& status;
        const SheetInputs& inputs;
        const DesktopServices& desktop;
        std::shared_ptr<Clock> clock;
        // Copies what Bonjour knows into the hosts of an opened scan.
        std::function<void()> syncBonjour;
    };

    explicit Documents(Services services, QObject* parent = nullptr);
    ~Documents() override;

    // A saved scan's date in messages, in the current language; any year 0000-9999.
    static std::string formattedDocumentDate(std::chrono::sys_seconds date);

    void openSnapshotPanel();
    // Opens a saved scan (whatever its name); also for files dropped or named at launch. The
    // file is read and decoded on a worker thread and shown when done; until then the window
    // keeps the current results. What the user does meanwhile that the document would undo
    // (another open or import, a range, a scan or a port scan) stops the read, and the status
    // line says so. A baseline being read goes on.
    void open(const std::filesystem::path& file);
    // The saved scan being read, until it is shown or its failure is an alert.
    const std::optional<std::filesystem::path>& openingFile() const;
    // Imports a target list (from the dialog or a drop), read on a worker thread like a saved
    // scan; another open or import, a range or a scan the user starts meanwhile stops it.
    void importTargets(const std::filesystem::path& file);
    // The target list being read, until it is installed or its failure is an alert.
    const std::optional<std::filesystem::path>& importingFile() const;
    // Makes a saved scan the baseline of the comparison. Read on a worker thread like an open:
    // the baseline in place stays until it lands, whatever else is opened or scanned
    // meanwhile, as a comparison outlasts runs and opened scans. Only a newer comparison,
    // clearComparison() or cancelEveryRead() ends the read.
    void compare(const std::filesystem::path& file);
    // The saved scan being read as the baseline, until it is set or its failure is an alert.
    const std::optional<std::filesystem::path>& comparingFile() const;
    // Stops a saved scan or a target list still being read, which would undo what the user has
    // just done to the range, and says so in the status line.
    void cancelPendingReads();
    // Stops a saved scan being opened, which a port scan would undo, and says so.
    void cancelPendingOpen();
    // The user stops whatever file is being read (Escape): a saved scan, a target list and a
    // baseline, each saying so. A save goes on.
    void cancelEveryRead();
    // Ends the comparison: the baseline in place and one being read.
    void clearComparison();
    // No file reader has a worker left: every read has ended and freed what it found, apart
    // from a latest outcome that waits to land.
    bool fileReadersIdle() const;
    // Nothing without hosts, or while a save is being written. The document is what is listed
    // when the user confirms the file, whatever the list does after (a rescan, an open, hosts
    // changed or removed); its hosts are copied a slice at a time between the window's events,
    // and it is made, encoded and written on a worker, the file replaced in one step or left
    // whole.
    void saveSnapshotPanel();
    // The saved scan being written, until it is saved or its failure is an alert.
    const std::optional<std::filesystem::path>& savingFile() const;
    // A quit asked while a saved scan is being written or an export made waits for it: `quit`
    // runs once each is written, or copied for an export to the clipboard, the status line saying
    // meanwhile which is being finished; one that fails shows its alert and `quit` is dropped.
    // Gives false and keeps nothing when none is under way. Asked again, the latest `quit` is
    // kept.
    bool quitOnceSaved(std::function<void()> quit);
    void compareSnapshotPanel();
    void importTargetsPanel();

    // The shown hosts in list order, or every alive host in stored order.
    std::vector<ExportService::Row> exportRows(bool visibleOnly) const;
    // What an export holds now, made at once on this thread.
    Result<std::string, std::string> exportText(ExportFormat format, bool visibleOnly) const;
    // The export sheet's buttons, with its format and scope; success closes it. The export is
    // of the hosts listed when asked, as they were then, copied between the window's events
    // (FrozenHostList); the text is made, and written or handed back for the clipboard, on a
    // worker, the file replaced in one step or left whole. Nothing while an export is made.
    void copyExport();
    void saveExport();
    // An export is being made, until it is copied or saved or its failure is an alert.
    bool isExporting() const;

signals:
    void openingFileChanged();
    void importingFileChanged();
    void comparingFileChanged();
    void savingFileChanged();
    void exportingChanged();

private:
    void showOpenedDocument(const std::filesystem::path& file, SavedScanReader::Outcome document);
    void showImportedTargets(Result<ImportedTargets, TargetFileParser::ParseError> imported);
    void showComparedDocument(Result<ScanSnapshot, std::string> document);
    void showSaved(const std::filesystem::path& file, const std::optional<std::string>& failure);
    void reportImport(const ImportSummary& summary);
    void cancelPendingImport();
    void cancelPendingComparison();
    // The save or export under way, if any, as the status line names it while a quit waits.
    std::optional<StatusLine::FileRead> workBeforeQuit() const;
    void quitIfEverythingWritten();
    // Tells the status line which read to name.
    void readsChanged();
    // Makes the export the sheet asks for, saved to `file`, or copied when there is none.
    void startExport(const std::optional<std::filesystem::path>& file);
    // What the text report says besides its rows, as the window shows it now.
    ExportText::Heading exportHeading() const;
    // The positions of the hosts exportRows() holds.
    std::vector<std::size_t> exportPositions(bool visibleOnly) const;
    void showExportFailure(const std::string& message);
    void showExportDone(ExportFormat format, const std::optional<std::filesystem::path>& file);

    ScanController& m_scan;
    WindowPresentation& m_presentation;
    StatusLine& m_status;
    const SheetInputs& m_inputs;
    const DesktopServices& m_desktop;
    std::shared_ptr<Clock> m_clock;
    std::function<void()> m_syncBonjour;
    // What runs once the saves and exports under way are done.
    std::function<void()> m_quitOnceSaved;
    // The hosts of the save being made, as listed when it was confirmed.
    std::unique_ptr<FrozenHostList> m_hostCopy;
    // The hosts of the export being made, as listed when it was asked, and whether it goes to
    // the clipboard rather than a file.
    std::unique_ptr<FrozenHostList> m_exportCopy;
    bool m_exportToClipboard = false;
    // Last, so their workers are joined before anything their outcomes reach goes.
    std::unique_ptr<SavedScanReader> m_documentReader;
    std::unique_ptr<LatestFileWork> m_targetReader;
    std::unique_ptr<LatestFileWork> m_baselineReader;
    std::unique_ptr<LatestFileWork> m_saver;
    std::unique_ptr<LatestFileWork> m_exporter;
};

} // namespace quarry
