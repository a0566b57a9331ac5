#include "app/model/window/snapshot_saver.h"

#include "app/model/hosts/saved_scan.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/file_texts.h"
#include "app/model/window/status_line.h"
#include "app/model/window/window_presentation.h"
#include "app/platform/disposal.h"
#include "core/report/snapshot_io.h"
#include "core/text/localized_text.h"
#include "core/text/shown_file_name.h"

#include <utility>

namespace quarry {

namespace {

// What a saved scan is made of besides its hosts, as listed when the user confirmed the save.
struct ScanToSave {
    LabelTable labels;
    std::string rangeInput;
    std::chrono::system_clock::time_point now;
};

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

} // namespace

SnapshotSaver::SnapshotSaver(DocumentServices services, std::function<void()> fileChanged,
                             std::function<void(bool saved)> written, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_written(std::move(written)),
      m_job(m_services.scan.hosts(), [this, fileChanged = std::move(fileChanged)] {
          emit savingFileChanged();
          fileChanged();
      }) {}

SnapshotSaver::~SnapshotSaver() = default;

void SnapshotSaver::saveSnapshotPanel() {
    if (m_services.scan.hosts().listedCount() == 0 || savingFile()) {
        return;
    }
    const auto file = m_services.desktop.fileDialogs->chooseFileToSave(
        {FileDialogs::Kind::savedScan,
         L("Enregistrer ce scan pour le rouvrir ou le comparer plus tard",
           "Save this scan to reopen or compare later"),
         {savedScanType()},
         SnapshotIO::defaultFileName(m_services.clock->wallNow())});
    if (!file) {
        return;
    }
    // Refused before the document is made, and again when it is written.
    if (const auto refused = regularFileRefusal(file->string())) {
        showSaved(*file, writeFailureText(*file, *refused));
        return;
    }
    m_job.start(
        *file,
        [this, file = *file,
         scan = ScanToSave{m_services.scan.labels().table(),
                           m_services.scan.settings().rangeInput(), m_services.clock->wallNow()}](
            std::vector<Host> listed, std::stop_token stop) -> LatestFileWork::Landing {
            auto failure = saveDocument(
                SavedScan::make(std::move(listed), scan.labels, scan.rangeInput, scan.now), file,
                stop);
            return [this, file, failure = std::move(failure)] { showSaved(file, failure); };
        });
}

void SnapshotSaver::showSaved(const std::filesystem::path& file,
                              const std::optional<std::string>& failure) {
    if (failure) {
        m_written(false);
        m_services.presentation.showAlert(L("Enregistrement impossible", "Could not save file"),
                                          *failure);
        return;
    }
    m_services.status.flash(L("Scan enregistré : ", "Scan saved: ") + shownFileName(file));
    m_written(true);
}

} // namespace quarry
