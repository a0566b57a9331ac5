#include "app/model/window/baseline_loader.h"

#include "app/model/hosts/saved_scan.h"
#include "app/model/run/scan_controller.h"
#include "app/model/text/document_date.h"
#include "app/model/window/file_texts.h"
#include "app/model/window/status_line.h"
#include "app/model/window/window_presentation.h"
#include "core/text/localized_text.h"
#include "core/text/shown_file_name.h"

#include <utility>

namespace quarry {

BaselineLoader::BaselineLoader(DocumentServices services, std::function<void()> fileChanged,
                               QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_reader(std::make_unique<LatestFileWork>()) {
    connect(m_reader.get(), &LatestFileWork::fileChanged, this,
            [this, fileChanged = std::move(fileChanged)] {
                emit comparingFileChanged();
                fileChanged();
            });
}

BaselineLoader::~BaselineLoader() = default;

void BaselineLoader::compareSnapshotPanel() {
    const auto file = m_services.desktop.fileDialogs->chooseFileToOpen(
        {FileDialogs::Kind::savedScan,
         L("Choisir le scan de référence : les nouveautés, changements et disparitions seront "
           "marqués",
           "Choose the baseline scan: new, modified, and missing devices will be highlighted"),
         {savedScanType(), jsonType()}});
    if (file) {
        compare(*file);
    }
}

void BaselineLoader::compare(const std::filesystem::path& file) {
    m_reader->start(file, [this, file](std::stop_token stop) -> LatestFileWork::Landing {
        auto document = std::make_shared<Result<ScanSnapshot, std::string>>(
            SavedScan::read(file, std::move(stop)));
        return [this, document] { showComparedDocument(std::move(*document)); };
    });
}

void BaselineLoader::cancel() {
    if (const auto file = comparingFile()) {
        const std::string name = shownFileName(*file);
        m_reader->cancel();
        m_services.status.flash(L("Comparaison avec «\u00A0" + name + "\u00A0» annulée",
                                  "Comparison with “" + name + "” cancelled"));
    }
}

void BaselineLoader::clear() {
    cancel();
    m_services.scan.comparison().clear();
}

void BaselineLoader::showComparedDocument(Result<ScanSnapshot, std::string> document) {
    if (!document) {
        m_services.presentation.showAlert(L("Comparaison impossible", "Could not compare scan"),
                                          document.error());
        return;
    }
    const auto createdAt = document->createdAt;
    m_services.scan.comparison().setBaseline(std::move(document).value());
    m_services.status.flash(L("Comparaison avec le scan du ", "Comparing with scan from ") +
                            documentDate(createdAt));
}

} // namespace quarry
