#include "app/model/window/documents.h"

#include "app/model/labels/host_labels.h"
#include "app/model/run/scan_controller.h"
#include "app/model/text/document_date.h"
#include "app/model/window/file_texts.h"
#include "app/model/window/status_line.h"
#include "app/model/window/window_presentation.h"
#include "core/text/count_text.h"
#include "core/text/localized_text.h"
#include "core/text/shown_file_name.h"

#include <utility>

namespace quarry {

namespace {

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

Documents::Documents(DocumentServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    const auto changed = [this] { readsChanged(); };
    const auto written = [this](bool done) { writeEnded(done); };
    m_saver = std::make_unique<SnapshotSaver>(m_services, changed, written);
    m_baseline = std::make_unique<BaselineLoader>(m_services, changed);
    m_exporter = std::make_unique<ExportMaker>(m_services, changed, written);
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
}

Documents::~Documents() = default;

void Documents::readsChanged() {
    using Kind = StatusLine::FileRead::Kind;
    StatusLine& status = m_services.status;
    if (const auto waited = workBeforeQuit(); waited && m_quitOnceSaved) {
        status.setFileRead(*waited);
    } else if (const auto& file = openingFile()) {
        status.setFileRead(StatusLine::FileRead{Kind::opening, *file});
    } else if (const auto& file = m_saver->savingFile()) {
        status.setFileRead(StatusLine::FileRead{Kind::saving, *file});
    } else if (const auto& file = m_exporter->file()) {
        status.setFileRead(StatusLine::FileRead{
            m_exporter->toClipboard() ? Kind::copyingExport : Kind::exporting, *file});
    } else if (const auto& file = importingFile()) {
        status.setFileRead(StatusLine::FileRead{Kind::importing, *file});
    } else if (const auto& file = m_baseline->comparingFile()) {
        status.setFileRead(StatusLine::FileRead{Kind::comparing, *file});
    } else {
        status.setFileRead(std::nullopt);
    }
}

void Documents::cancelPendingReads() {
    cancelPendingOpen();
    cancelPendingImport();
}

void Documents::cancelEveryRead() {
    cancelPendingReads();
    m_baseline->cancel();
}

bool Documents::fileReadersIdle() const {
    return m_documentReader->idle() && m_targetReader->idle() && m_baseline->idle() &&
           m_saver->idle() && m_exporter->idle();
}

// --- Quitting once written -----------------------------------------------------------------

bool Documents::quitOnceSaved(std::function<void()> quit) {
    if (!workBeforeQuit()) {
        return false;
    }
    m_quitOnceSaved = std::move(quit);
    readsChanged();
    return true;
}

std::optional<StatusLine::FileRead> Documents::workBeforeQuit() const {
    using Kind = StatusLine::FileRead::Kind;
    if (const auto& file = m_saver->savingFile()) {
        return StatusLine::FileRead{Kind::savingBeforeQuit, *file};
    }
    // An export for the clipboard too: dropped by the quit, it would leave nothing to paste.
    if (const auto& file = m_exporter->file()) {
        return StatusLine::FileRead{m_exporter->toClipboard() ? Kind::copyingExportBeforeQuit
                                                              : Kind::exportingBeforeQuit,
                                    *file};
    }
    return std::nullopt;
}

void Documents::writeEnded(bool done) {
    if (!done) {
        m_quitOnceSaved = nullptr;
        return;
    }
    if (m_quitOnceSaved && !workBeforeQuit()) {
        std::exchange(m_quitOnceSaved, nullptr)();
    }
}

// --- Saved scans opened --------------------------------------------------------------------

void Documents::openSnapshotPanel() {
    const auto file = m_services.desktop.fileDialogs->chooseFileToOpen(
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
    m_services.presentation.commitRangeEdit();
    cancelPendingImport();
    m_documentReader->read(file, m_services.scan.list().shownListRules());
}

const std::optional<std::filesystem::path>& Documents::openingFile() const {
    return m_documentReader->file();
}

void Documents::cancelPendingOpen() {
    if (const auto file = openingFile()) {
        const std::string name = shownFileName(*file);
        m_documentReader->cancel();
        m_services.status.flash(L("Ouverture de «\u00A0" + name + "\u00A0» annulée",
                                  "Opening “" + name + "” cancelled"));
    }
}

void Documents::showOpenedDocument(const std::filesystem::path& file,
                                   SavedScanReader::Outcome document) {
    if (!document) {
        m_services.presentation.showAlert(L("Ouverture impossible", "Could not open file"),
                                          document.error());
        return;
    }
    const int refusedLabels =
        m_services.scan.applySnapshot(document->snapshot, std::move(document->hosts), file);
    m_services.syncBonjour();
    m_services.status.flash(L("Scan du ", "Scan from ") +
                            documentDate(document->snapshot.createdAt) + L(" ouvert", " opened"));
    if (refusedLabels > 0) {
        m_services.presentation.showAlert(L("Étiquettes non reprises", "Labels not added"),
                                          refusedLabelsMessage(refusedLabels));
    }
}

// --- Target lists imported -----------------------------------------------------------------

void Documents::importTargetsPanel() {
    const auto file = m_services.desktop.fileDialogs->chooseFileToOpen(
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
    m_services.presentation.commitRangeEdit();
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
        m_services.status.flash(
            L("Import de «\u00A0" + name + "\u00A0» annulé", "Import of “" + name + "” cancelled"));
    }
}

void Documents::showImportedTargets(
    Result<ImportedTargets, TargetFileParser::ParseError> imported) {
    if (!imported) {
        m_services.presentation.showAlert(L("Import impossible", "Could not import file"),
                                          imported.error().description());
        return;
    }
    reportImport(m_services.scan.useImportedTargets(std::move(imported).value()));
}

void Documents::reportImport(const ImportSummary& summary) {
    const auto n = summary.targetCount;
    const auto m = summary.invalidLineCount;
    if (m == 0 && !summary.cutAtLine) {
        m_services.status.flash(L(Format::count(n, "cible") + (n >= 2 ? " importées" : " importée"),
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
    m_services.presentation.showAlert(L("Import partiel", "Partial import"), message);
}

} // namespace quarry
