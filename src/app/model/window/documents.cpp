#include "app/model/window/documents.h"

#include "app/model/files/export_text.h"
#include "app/model/hosts/frozen_host_list.h"
#include "app/model/hosts/saved_scan.h"
#include "app/model/labels/host_labels.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/sheet_inputs.h"
#include "app/model/window/status_line.h"
#include "app/model/window/window_presentation.h"
#include "app/platform/disposal.h"
#include "core/async/handoff.h"
#include "core/io/output_file.h"
#include "core/report/export_service.h"
#include "core/report/snapshot_io.h"
#include "core/text/count_text.h"
#include "core/text/date_text.h"
#include "core/text/shown_file_name.h"
#include "core/text/system_error_text.h"

#include <QLocale>
#include <QString>

#include <ctime>
#include <numeric>

namespace quarry {

namespace {

// What a saved scan is made of, as listed when the user confirmed the save.
struct ScanToSave {
    LabelTable labels;
    std::string rangeInput;
    std::chrono::system_clock::time_point now;
};

FileDialogs::FileType savedScanType() {
    return {L("Scans enregistrés", "Saved scans"), {"quarrydoc"}};
}

FileDialogs::FileType jsonType() {
    return {"JSON", {"json"}};
}

// A document's date in messages: medium date and short time in the interface's language, in
// local time. Saved dates reach from year 0000 to 9999, beyond the clock's nanoseconds and
// Qt's calendar (which has no year 0): the fields come from the C library's 64-bit time, only
// the month's name from the locale. Year 0000 shown west of UTC, or dated with an offset east
// of it, falls in the year before, which reads "-0001" as in ISO 8601.
std::string documentDate(std::chrono::sys_seconds date) {
    const auto seconds = static_cast<std::time_t>(date.time_since_epoch().count());
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    const bool english = Localization::isEnglish();
    const QLocale locale(english ? QLocale::English : QLocale::French,
                         english ? QLocale::UnitedStates : QLocale::France);
    const QString month = locale.monthName(local.tm_mon + 1, QLocale::ShortFormat);
    const QString year = QString::fromStdString(DateText::yearText(local.tm_year + 1900LL));
    const QString minute = QString::number(local.tm_min).rightJustified(2, u'0');
    if (english) {
        const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
        return QStringLiteral("%1 %2, %3 at %4:%5 %6")
            .arg(month)
            .arg(local.tm_mday)
            .arg(year)
            .arg(hour)
            .arg(minute, local.tm_hour < 12 ? locale.amText() : locale.pmText())
            .toStdString();
    }
    return QStringLiteral("%1 %2 %3 à %4:%5")
        .arg(local.tm_mday)
        .arg(month, year, QString::number(local.tm_hour).rightJustified(2, u'0'), minute)
        .toStdString();
}

// Files are written as the command line's --output writes them, a regular file replaced whole
// and atomically, but only files: a FIFO would hold the window until a reader came, and a
// device or a socket is no place for a document.
std::string writeFailureText(const std::filesystem::path& file, const FileWriteFailure& failure) {
    const std::string name = shownFileName(file);
    switch (failure.reason) {
    case FileWriteFailure::Reason::notRegularFile:
        return L(name + " : ce n'est pas un fichier ordinaire (rien ne s'enregistre dans un tube "
                        "ou un périphérique).",
                 name + ": it is not a regular file (nothing is saved to a pipe or a device).");
    case FileWriteFailure::Reason::socket:
        return L(name + " : c'est un socket, pas un fichier.",
                 name + ": it is a socket, not a file.");
    case FileWriteFailure::Reason::system:
        break;
    }
    return name + L(" : ", ": ") + systemErrorText(failure.error);
}

// Encodes and writes a document on a worker; the hosts are let go before the bytes are written.
// Gives nothing once saved, else why not.
std::optional<std::string> saveDocument(ScanSnapshot snapshot, const std::filesystem::path& file,
                                        const std::stop_token& stop) {
    auto bytes = SavedScan::encode(snapshot, file, stop);
    snapshot = {};
    Disposal::giveBackHere();
    if (!bytes) {
        return bytes.error();
    }
    if (stop.stop_requested()) {
        return std::string();
    }
    if (const auto failure = writeRegularFile(file.string(), *bytes)) {
        return writeFailureText(file, *failure);
    }
    return std::nullopt;
}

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

// Labels of a document beyond what HostLabels::mergeMissing takes.
std::string refusedLabelsMessage(int count) {
    const std::string why =
        L(" : trop longues (plus de " +
              Format::grouped(static_cast<long long>(HostLabels::maxLabelCharacters)) +
              " caractères) ou trop nombreuses pour vos préférences.",
          ": too long (over " +
              Format::grouped(static_cast<long long>(HostLabels::maxLabelCharacters)) +
              " characters) or too many for your preferences.");
    if (count == 1) {
        return L("1 étiquette de ce scan n'a pas été ajoutée aux vôtres : trop longue (plus de " +
                     Format::grouped(static_cast<long long>(HostLabels::maxLabelCharacters)) +
                     " caractères) ou de trop pour vos préférences.",
                 "1 label of this scan was not added to yours" + why);
    }
    return Format::groupedCount(count, L("étiquette", "label")) +
           L(" de ce scan n'ont pas été ajoutées aux vôtres",
             " of this scan were not added to yours") +
           why;
}

} // namespace

Documents::Documents(Services services, QObject* parent)
    : QObject(parent), m_scan(services.scan), m_presentation(services.presentation),
      m_status(services.status), m_inputs(services.inputs), m_desktop(services.desktop),
      m_clock(std::move(services.clock)), m_syncBonjour(std::move(services.syncBonjour)) {
    m_documentReader = std::make_unique<SavedScanReader>(
        [this](const std::filesystem::path& file, SavedScanReader::Outcome document) {
            showOpenedDocument(file, std::move(document));
        });
    connect(m_documentReader.get(), &SavedScanReader::fileChanged, this, [this] {
        emit openingFileChanged();
        readsChanged();
    });
    m_targetReader = std::make_unique<LatestFileWork>();
    connect(m_targetReader.get(), &LatestFileWork::fileChanged, this, [this] {
        emit importingFileChanged();
        readsChanged();
    });
    m_baselineReader = std::make_unique<LatestFileWork>();
    connect(m_baselineReader.get(), &LatestFileWork::fileChanged, this, [this] {
        emit comparingFileChanged();
        readsChanged();
    });
    m_saver = std::make_unique<LatestFileWork>();
    connect(m_saver.get(), &LatestFileWork::fileChanged, this, [this] {
        emit savingFileChanged();
        readsChanged();
    });
    m_exporter = std::make_unique<LatestFileWork>();
    connect(m_exporter.get(), &LatestFileWork::fileChanged, this, [this] {
        emit exportingChanged();
        readsChanged();
    });
}

Documents::~Documents() = default;

std::string Documents::formattedDocumentDate(std::chrono::sys_seconds date) {
    return documentDate(date);
}

void Documents::readsChanged() {
    using Kind = StatusLine::FileRead::Kind;
    if (const auto file = fileBeingWritten(); file && m_quitOnceSaved) {
        m_status.setFileRead(StatusLine::FileRead{Kind::savingBeforeQuit, *file});
    } else if (const auto& file = openingFile()) {
        m_status.setFileRead(StatusLine::FileRead{Kind::opening, *file});
    } else if (const auto& file = savingFile()) {
        m_status.setFileRead(StatusLine::FileRead{Kind::saving, *file});
    } else if (const auto& file = m_exporter->file()) {
        m_status.setFileRead(StatusLine::FileRead{
            m_exportToClipboard ? Kind::copyingExport : Kind::exporting, *file});
    } else if (const auto& file = importingFile()) {
        m_status.setFileRead(StatusLine::FileRead{Kind::importing, *file});
    } else if (const auto& file = comparingFile()) {
        m_status.setFileRead(StatusLine::FileRead{Kind::comparing, *file});
    } else {
        m_status.setFileRead(std::nullopt);
    }
}

// --- Saved scans ---------------------------------------------------------------------------

void Documents::openSnapshotPanel() {
    const auto file = m_desktop.fileDialogs->chooseFileToOpen(
        {FileDialogs::Kind::savedScan,
         L("Ouvrir un scan enregistré (.quarrydoc ou .hostsweep.json)",
           "Open a saved scan (.quarrydoc or .hostsweep.json)"),
         {savedScanType(), jsonType()}});
    if (file) {
        open(*file);
    }
}

void Documents::open(const std::filesystem::path& file) {
    // A range typed before the open is handed over now, not when the field loses the focus
    // later, where it would pass for the user's answer to the document.
    m_presentation.commitRangeEdit();
    cancelPendingImport();
    m_documentReader->read(file, m_scan.list().shownListRules());
}

const std::optional<std::filesystem::path>& Documents::openingFile() const {
    return m_documentReader->file();
}

void Documents::cancelPendingReads() {
    cancelPendingOpen();
    cancelPendingImport();
}

void Documents::cancelEveryRead() {
    cancelPendingReads();
    cancelPendingComparison();
}

void Documents::clearComparison() {
    cancelPendingComparison();
    m_scan.comparison().clear();
}

bool Documents::fileReadersIdle() const {
    return m_documentReader->idle() && m_targetReader->idle() && m_baselineReader->idle() &&
           m_saver->idle() && m_exporter->idle();
}

void Documents::cancelPendingOpen() {
    if (const auto file = openingFile()) {
        const std::string name = shownFileName(*file);
        m_documentReader->cancel();
        m_status.flash(L("Ouverture de «\u00A0" + name + "\u00A0» annulée",
                         "Opening “" + name + "” cancelled"));
    }
}

void Documents::showOpenedDocument(const std::filesystem::path& file,
                                   SavedScanReader::Outcome document) {
    if (!document) {
        m_presentation.showAlert(L("Ouverture impossible", "Could not open file"),
                                 document.error());
        return;
    }
    const int refusedLabels =
        m_scan.applySnapshot(document->snapshot, std::move(document->hosts), file);
    m_syncBonjour();
    m_status.flash(L("Scan du ", "Scan from ") + documentDate(document->snapshot.createdAt) +
                   L(" ouvert", " opened"));
    if (refusedLabels > 0) {
        m_presentation.showAlert(L("Étiquettes non reprises", "Labels not added"),
                                 refusedLabelsMessage(refusedLabels));
    }
}

void Documents::saveSnapshotPanel() {
    if (m_scan.hosts().listedCount() == 0 || savingFile()) {
        return;
    }
    const auto file = m_desktop.fileDialogs->chooseFileToSave(
        {FileDialogs::Kind::savedScan,
         L("Enregistrer ce scan pour le rouvrir ou le comparer plus tard",
           "Save this scan to reopen or compare later"),
         {savedScanType()},
         SnapshotIO::defaultFileName(m_clock->wallNow())});
    if (!file) {
        return;
    }
    // Refused before the document is made, and again when it is written.
    if (const auto refused = regularFileRefusal(file->string())) {
        showSaved(*file, writeFailureText(*file, *refused));
        return;
    }
    // The document is what is listed now. Its hosts are copied between the window's events,
    // kept as they are now whatever the list does meanwhile, and the document made, encoded and
    // written on the saver's worker, which waits for them.
    auto listed = std::make_shared<Handoff<FrozenHosts>>();
    m_saver->start(
        *file,
        [this, file = *file, listed,
         scan = ScanToSave{m_scan.labels().table(), m_scan.settings().rangeInput(),
                           m_clock->wallNow()}](std::stop_token stop) -> LatestFileWork::Landing {
            auto hosts = listed->take(stop);
            if (!hosts) {
                return [] {};
            }
            auto failure = saveDocument(
                SavedScan::make(std::move(*hosts).take(), scan.labels, scan.rangeInput, scan.now),
                file, stop);
            return [this, file, failure = std::move(failure)] { showSaved(file, failure); };
        });
    m_hostCopy = std::make_unique<FrozenHostList>(
        m_scan.hosts(), [listed](FrozenHosts hosts) { listed->give(std::move(hosts)); });
}

const std::optional<std::filesystem::path>& Documents::savingFile() const {
    return m_saver->file();
}

bool Documents::quitOnceSaved(std::function<void()> quit) {
    if (!fileBeingWritten()) {
        return false;
    }
    m_quitOnceSaved = std::move(quit);
    readsChanged();
    return true;
}

std::optional<std::filesystem::path> Documents::fileBeingWritten() const {
    if (const auto& file = savingFile()) {
        return file;
    }
    if (isExporting() && !m_exportToClipboard) {
        return m_exporter->file();
    }
    return std::nullopt;
}

void Documents::quitIfEverythingWritten() {
    if (m_quitOnceSaved && !fileBeingWritten()) {
        std::exchange(m_quitOnceSaved, nullptr)();
    }
}

void Documents::showSaved(const std::filesystem::path& file,
                          const std::optional<std::string>& failure) {
    if (failure) {
        m_quitOnceSaved = nullptr;
        m_presentation.showAlert(L("Enregistrement impossible", "Could not save file"), *failure);
        return;
    }
    m_status.flash(L("Scan enregistré : ", "Scan saved: ") + shownFileName(file));
    quitIfEverythingWritten();
}

void Documents::compareSnapshotPanel() {
    const auto file = m_desktop.fileDialogs->chooseFileToOpen(
        {FileDialogs::Kind::savedScan,
         L("Choisir le scan de référence : les nouveautés, changements et disparitions seront "
           "marqués",
           "Choose the baseline scan: new, modified, and missing devices will be highlighted"),
         {savedScanType(), jsonType()}});
    if (file) {
        compare(*file);
    }
}

void Documents::compare(const std::filesystem::path& file) {
    m_baselineReader->start(file, [this, file](std::stop_token stop) -> LatestFileWork::Landing {
        auto document = std::make_shared<Result<ScanSnapshot, std::string>>(
            SavedScan::read(file, std::move(stop)));
        return [this, document] { showComparedDocument(std::move(*document)); };
    });
}

const std::optional<std::filesystem::path>& Documents::comparingFile() const {
    return m_baselineReader->file();
}

void Documents::cancelPendingComparison() {
    if (const auto file = comparingFile()) {
        const std::string name = shownFileName(*file);
        m_baselineReader->cancel();
        m_status.flash(L("Comparaison avec «\u00A0" + name + "\u00A0» annulée",
                         "Comparison with “" + name + "” cancelled"));
    }
}

void Documents::showComparedDocument(Result<ScanSnapshot, std::string> document) {
    if (!document) {
        m_presentation.showAlert(L("Comparaison impossible", "Could not compare scan"),
                                 document.error());
        return;
    }
    const auto createdAt = document->createdAt;
    m_scan.comparison().setBaseline(std::move(document).value());
    m_status.flash(L("Comparaison avec le scan du ", "Comparing with scan from ") +
                   documentDate(createdAt));
}

// --- Target import -------------------------------------------------------------------------

void Documents::importTargetsPanel() {
    const auto file = m_desktop.fileDialogs->chooseFileToOpen(
        {FileDialogs::Kind::targetList,
         L("Un fichier .txt ou .csv : une adresse, un CIDR ou une plage par ligne (virgules "
           "acceptées)",
           "A .txt or .csv file: one IP address, CIDR, or range per line (commas accepted)"),
         {{L("Texte", "Text"), {"txt", "csv", "text", "lst"}}}});
    if (!file) {
        return;
    }
    importTargets(*file);
}

void Documents::importTargets(const std::filesystem::path& file) {
    m_presentation.commitRangeEdit();
    cancelPendingOpen();
    m_targetReader->start(file, [this, file](std::stop_token stop) -> LatestFileWork::Landing {
        auto imported = std::make_shared<Result<ImportedTargets, TargetFileParser::ParseError>>(
            ImportedTargets::load(file, stop));
        return [this, imported] { showImportedTargets(std::move(*imported)); };
    });
}

const std::optional<std::filesystem::path>& Documents::importingFile() const {
    return m_targetReader->file();
}

void Documents::cancelPendingImport() {
    if (const auto file = importingFile()) {
        const std::string name = shownFileName(*file);
        m_targetReader->cancel();
        m_status.flash(
            L("Import de «\u00A0" + name + "\u00A0» annulé", "Import of “" + name + "” cancelled"));
    }
}

void Documents::showImportedTargets(
    Result<ImportedTargets, TargetFileParser::ParseError> imported) {
    if (!imported) {
        m_presentation.showAlert(L("Import impossible", "Could not import file"),
                                 imported.error().description());
        return;
    }
    reportImport(m_scan.useImportedTargets(std::move(imported).value()));
}

void Documents::reportImport(const ImportSummary& summary) {
    const auto n = summary.targetCount;
    const auto m = summary.invalidLineCount;
    if (m == 0 && !summary.cutAtLine) {
        m_status.flash(L(Format::count(n, "cible") + (n >= 2 ? " importées" : " importée"),
                         Format::count(n, "target") + " imported"));
        return;
    }
    const std::string s = m == 1 ? "" : "s";
    const std::string skipped =
        L(std::to_string(m) + " ligne" + s + " illisible" + s + " ignorée" + s + ".",
          std::to_string(m) + " unreadable line" + s + " skipped.");
    std::string message;
    if (summary.cutAtLine) {
        message = listCutMessage(*summary.cutAtLine);
        if (m >= 1) {
            message += " " + skipped;
        }
    } else {
        message = L(std::to_string(n) + " cibles lues. ", std::to_string(n) + " targets read. ") +
                  skipped;
    }
    m_presentation.showAlert(L("Import partiel", "Partial import"), message);
}

// --- Exports -------------------------------------------------------------------------------

std::vector<std::size_t> Documents::exportPositions(bool visibleOnly) const {
    if (visibleOnly) {
        return m_scan.list().filteredPositions();
    }
    const auto& hosts = m_scan.hosts().all();
    std::vector<std::size_t> alive;
    alive.reserve(static_cast<std::size_t>(m_scan.hosts().aliveCount()));
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (hosts[i].status == Host::Status::alive) {
            alive.push_back(i);
        }
    }
    return alive;
}

std::vector<ExportService::Row> Documents::exportRows(bool visibleOnly) const {
    const auto& all = m_scan.hosts().all();
    std::vector<Host> hosts;
    for (const std::size_t position : exportPositions(visibleOnly)) {
        hosts.push_back(all[position]);
    }
    return ExportService::rows(hosts,
                               [this](const Host& host) { return m_scan.labels().label(host); });
}

ExportText::Heading Documents::exportHeading() const {
    const auto& state = m_scan.progress().state();
    // During a run or after a stop, the hosts recorded so far count as scanned.
    const long long scanned = state.kind == RunProgress::State::Kind::done
                                  ? state.total
                                  : static_cast<long long>(m_scan.hosts().listedCount());
    return {m_scan.settings().rangeInput(), scanned, m_scan.hosts().aliveCount(),
            m_clock->wallNow()};
}

Result<std::string, std::string> Documents::exportText(ExportFormat format,
                                                       bool visibleOnly) const {
    return ExportText::render(format, exportRows(visibleOnly), exportHeading());
}

bool Documents::isExporting() const {
    return m_exporter->file().has_value();
}

void Documents::copyExport() {
    if (isExporting()) {
        return;
    }
    startExport(std::nullopt);
}

void Documents::saveExport() {
    if (isExporting()) {
        return;
    }
    const auto file = m_desktop.fileDialogs->chooseFileToSave(
        {FileDialogs::Kind::exportFile,
         {},
         {},
         ExportService::defaultFileName(fileExtension(m_inputs.exportFormat()),
                                        m_clock->wallNow())});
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

void Documents::startExport(const std::optional<std::filesystem::path>& file) {
    // Every host goes to the worker, which keeps those alive: a pass over a million on this
    // thread to find them would hold it too long.
    const bool visibleOnly = m_inputs.exportVisibleOnly();
    std::vector<std::size_t> positions;
    if (visibleOnly) {
        positions = m_scan.list().filteredPositions();
    } else {
        positions.resize(m_scan.hosts().all().size());
        std::iota(positions.begin(), positions.end(), std::size_t{0});
    }
    ExportRequest request{m_inputs.exportFormat(), m_scan.labels().table(), exportHeading(), file};
    // The hosts listed now are copied between the window's events, whatever happens to the list
    // meanwhile, and the rows and text made, and written, on the exporter's worker, which waits
    // for them.
    auto listed = std::make_shared<Handoff<FrozenHosts>>();
    m_exportToClipboard = !file;
    m_exporter->start(
        file.value_or(std::filesystem::path()),
        [this, listed, positions = std::move(positions), aliveOnly = !visibleOnly,
         request = std::move(request)](std::stop_token stop) -> LatestFileWork::Landing {
            auto hosts = listed->take(stop);
            if (!hosts) {
                return [] {};
            }
            auto made = std::make_shared<ExportOutcome>(
                makeExport(std::move(*hosts).take(), positions, aliveOnly, request, stop));
            return [this, made, format = request.format, file = request.file] {
                if (made->failure) {
                    showExportFailure(*made->failure);
                    return;
                }
                if (made->text) {
                    m_desktop.clipboard->setText(*made->text);
                }
                showExportDone(format, file);
            };
        });
    m_exportCopy = std::make_unique<FrozenHostList>(
        m_scan.hosts(), [listed](FrozenHosts hosts) { listed->give(std::move(hosts)); });
}

void Documents::showExportFailure(const std::string& message) {
    m_quitOnceSaved = nullptr;
    m_presentation.showAlert(L("Export impossible", "Could not export"), message);
}

void Documents::showExportDone(ExportFormat format,
                               const std::optional<std::filesystem::path>& file) {
    m_presentation.setPresented(Presentation::exportSheet, false);
    if (file) {
        m_status.flash(L("Export enregistré : ", "Export saved: ") + shownFileName(*file));
        quitIfEverythingWritten();
        return;
    }
    m_status.flash(L("Export " + title(format) + " copié", title(format) + " export copied"));
}

} // namespace quarry
