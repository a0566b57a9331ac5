#pragma once

#include "app/model/files/export_format.h"
#include "app/model/files/export_text.h"
#include "app/model/window/document_services.h"
#include "app/model/window/listed_hosts_job.h"
#include "core/report/export_service.h"
#include "core/result.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// The export sheet's work: the shown hosts or every alive one, in the format it asks, copied to
// the clipboard or saved to a file. The export is of the hosts listed when asked, as they were
// then, copied between the window's events; the text is made, and written or handed back for the
// clipboard, on a worker, the file replaced in one step or left whole. Success closes the sheet
// and is flashed, failure is an alert. Main thread only.
class ExportMaker : public QObject {
    Q_OBJECT

public:
    // `fileChanged` runs after exportingChanged; `done` after each export, with whether it was
    // made.
    ExportMaker(DocumentServices services, std::function<void()> fileChanged,
                std::function<void(bool made)> done, QObject* parent = nullptr);
    ~ExportMaker() override;

    // The shown hosts in list order, or every alive host in stored order.
    std::vector<ExportService::Row> exportRows(bool visibleOnly) const;
    // What an export holds now, made at once on this thread.
    Result<std::string, std::string> exportText(ExportFormat format, bool visibleOnly) const;
    // Nothing while an export is made.
    void copyExport();
    void saveExport();
    // An export is being made, until it is copied or saved or its failure is an alert.
    bool isExporting() const { return m_job.file().has_value(); }
    // The file the export is written to, empty for the clipboard, while it is made.
    const std::optional<std::filesystem::path>& file() const { return m_job.file(); }
    bool toClipboard() const { return m_toClipboard; }
    bool idle() const { return m_job.idle(); }

signals:
    void exportingChanged();

private:
    // Makes the export the sheet asks for, saved to `file`, or copied when there is none.
    void startExport(const std::optional<std::filesystem::path>& file);
    // What the text report says besides its rows, as the window shows it now.
    ExportText::Heading exportHeading() const;
    // The positions of the hosts exportRows() holds.
    std::vector<std::size_t> exportPositions(bool visibleOnly) const;
    void showExportFailure(const std::string& message);
    void showExportDone(ExportFormat format, const std::optional<std::filesystem::path>& file);

    DocumentServices m_services;
    std::function<void(bool made)> m_done;
    bool m_toClipboard = false;
    // Last, so that its worker is joined before anything its outcome reaches goes.
    ListedHostsJob m_job;
};

} // namespace quarry
