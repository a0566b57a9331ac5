#include "app/model/window/export_maker.h"

#include "app/model/run/scan_controller.h"
#include "app/model/window/file_texts.h"
#include "app/model/window/sheet_inputs.h"
#include "app/model/window/status_line.h"
#include "app/model/window/window_presentation.h"
#include "app/platform/disposal.h"
#include "core/io/output_file.h"
#include "core/text/localized_text.h"
#include "core/text/shown_file_name.h"

#include <QString>

#include <numeric>
#include <utility>

namespace quarry {

namespace {

// What an export holds besides its hosts, as the sheet and the window show them when it is
// asked; without a file, it goes to the clipboard.
struct ExportRequest {
    ExportFormat format;
    LabelTable labels;
    ExportText::Heading heading;
    std::optional<std::filesystem::path> file;
};

// What an export's worker made: the text for the clipboard, or why there is none or nothing
// was written; neither once written.
struct ExportOutcome {
    std::optional<QString> text;
    std::optional<std::string> failure;
};

// Renders the rows of the hosts listed when the export was asked (ExportText::rowsOf) and writes
// the text on a worker, each step letting go of what the one before needed.
ExportOutcome makeExport(std::vector<Host> listed, const std::vector<std::size_t>& positions,
                         bool aliveOnly, const ExportRequest& request,
                         const std::stop_token& stop) {
    auto text = ExportText::render(request.format,
                                   ExportText::rowsOf(listed, positions, aliveOnly, request.labels),
                                   request.heading);
    // Let go of the copy before the text is converted or written: the hosts' texts, given back,
    // then the buffer, half a gigabyte at a million hosts, which `listed = {}` would keep. Its
    // pages unmapped before the texts were given back held the window's thread 35-75 ms.
    listed.clear();
    Disposal::giveBackHere();
    listed = std::vector<Host>();
    if (!text) {
        return {std::nullopt, text.error()};
    }
    if (!request.file) {
        // The clipboard takes UTF-16: converted here, a million rows' worth would hold the
        // window's thread.
        QString converted = QString::fromStdString(*text);
        text = std::string();
        Disposal::giveBackHere();
        return {std::move(converted), std::nullopt};
    }
    if (stop.stop_requested()) {
        return {};
    }
    const auto failure = writeRegularFile(request.file->string(), *text);
    text = std::string();
    Disposal::giveBackHere();
    if (failure) {
        return {std::nullopt, writeFailureText(*request.file, *failure)};
    }
    return {};
}

} // namespace

ExportMaker::ExportMaker(DocumentServices services, std::function<void()> fileChanged,
                         std::function<void(bool made)> done, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_done(std::move(done)),
      m_job(m_services.scan.hosts(), [this, fileChanged = std::move(fileChanged)] {
          emit exportingChanged();
          fileChanged();
      }) {}

ExportMaker::~ExportMaker() = default;

std::vector<std::size_t> ExportMaker::exportPositions(bool visibleOnly) const {
    const ScanController& scan = m_services.scan;
    if (visibleOnly) {
        return scan.list().filteredPositions();
    }
    const auto& hosts = scan.hosts().all();
    std::vector<std::size_t> alive;
    alive.reserve(static_cast<std::size_t>(scan.hosts().aliveCount()));
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (hosts[i].status == Host::Status::alive) {
            alive.push_back(i);
        }
    }
    return alive;
}

std::vector<ExportService::Row> ExportMaker::exportRows(bool visibleOnly) const {
    const ScanController& scan = m_services.scan;
    const auto& all = scan.hosts().all();
    std::vector<Host> hosts;
    for (const std::size_t position : exportPositions(visibleOnly)) {
        hosts.push_back(all[position]);
    }
    return ExportService::rows(hosts,
                               [&scan](const Host& host) { return scan.labels().label(host); });
}

ExportText::Heading ExportMaker::exportHeading() const {
    const ScanController& scan = m_services.scan;
    const auto& state = scan.progress().state();
    // During a run or after a stop, the hosts recorded so far count as scanned.
    const long long scanned = state.kind == RunProgress::State::Kind::done
                                  ? state.total
                                  : static_cast<long long>(scan.hosts().listedCount());
    return {scan.settings().rangeInput(), scanned, scan.hosts().aliveCount(),
            m_services.clock->wallNow()};
}

Result<std::string, std::string> ExportMaker::exportText(ExportFormat format,
                                                         bool visibleOnly) const {
    return ExportText::render(format, exportRows(visibleOnly), exportHeading());
}

void ExportMaker::copyExport() {
    if (isExporting()) {
        return;
    }
    startExport(std::nullopt);
}

void ExportMaker::saveExport() {
    if (isExporting()) {
        return;
    }
    const auto file = m_services.desktop.fileDialogs->chooseFileToSave(
        {FileDialogs::Kind::exportFile,
         {},
         {},
         ExportService::defaultFileName(fileExtension(m_services.inputs.exportFormat()),
                                        m_services.clock->wallNow())});
    if (!file) {
        return;
    }
    // Refused before the export is made, and again when it is written.
    if (const auto refused = regularFileRefusal(file->string())) {
        showExportFailure(writeFailureText(*file, *refused));
        return;
    }
    startExport(*file);
}

void ExportMaker::startExport(const std::optional<std::filesystem::path>& file) {
    // Every host goes to the worker, which keeps those alive: a pass over a million on this
    // thread to find them would hold it too long.
    const bool visibleOnly = m_services.inputs.exportVisibleOnly();
    std::vector<std::size_t> positions;
    if (visibleOnly) {
        positions = m_services.scan.list().filteredPositions();
    } else {
        positions.resize(m_services.scan.hosts().all().size());
        std::iota(positions.begin(), positions.end(), std::size_t{0});
    }
    ExportRequest request{m_services.inputs.exportFormat(), m_services.scan.labels().table(),
                          exportHeading(), file};
    m_toClipboard = !file;
    m_job.start(file.value_or(std::filesystem::path()),
                [this, positions = std::move(positions), aliveOnly = !visibleOnly,
                 request = std::move(request)](std::vector<Host> listed,
                                               std::stop_token stop) -> LatestFileWork::Landing {
                    auto made = std::make_shared<ExportOutcome>(
                        makeExport(std::move(listed), positions, aliveOnly, request, stop));
                    return [this, made, format = request.format, file = request.file] {
                        if (made->failure) {
                            showExportFailure(*made->failure);
                            return;
                        }
                        if (made->text) {
                            m_services.desktop.clipboard->setText(*made->text);
                        }
                        showExportDone(format, file);
                    };
                });
}

void ExportMaker::showExportFailure(const std::string& message) {
    m_done(false);
    m_services.presentation.showAlert(L("Export impossible", "Could not export"), message);
}

void ExportMaker::showExportDone(ExportFormat format,
                                 const std::optional<std::filesystem::path>& file) {
    m_services.presentation.setPresented(Presentation::exportSheet, false);
    if (file) {
        m_services.status.flash(L("Export enregistré : ", "Export saved: ") + shownFileName(*file));
    } else {
        m_services.status.flash(
            L("Export " + title(format) + " copié", title(format) + " export copied"));
    }
    m_done(true);
}

} // namespace quarry
