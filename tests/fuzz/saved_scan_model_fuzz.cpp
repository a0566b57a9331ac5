// A saved scan opened in the application model as the window does it, then sorted by every
// column both ways, filtered, exported in every format, compared with itself, saved and
// opened again. What the model saved must reopen without an alert and with the same hosts.
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/scan_controller.h"
#include "core/model/memory_preferences_store.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

#include "fuzz_files.h"
#include "saved_scan_mutator.h"

namespace {

using namespace quarry;

class ScriptedDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> chooseFileToOpen(const OpenRequest&) override {
        return next();
    }
    std::optional<std::filesystem::path> chooseFileToSave(const SaveRequest&) override {
        return next();
    }
    std::deque<std::filesystem::path> answers;

private:
    std::optional<std::filesystem::path> next() {
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class CountedAlerts final : public AlertPresenter {
public:
    void present(const std::string&, const std::string&) override { ++count; }
    int count = 0;
};

// Opens and comparisons are read on a worker thread and shown from the event loop: run it
// until they land.
void waitForDocuments(const AppModel& model) {
    while (model.documents().openingFile() || model.documents().comparingFile()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::sendPostedEvents();
}

void openAndWait(AppModel& model, const std::filesystem::path& file) {
    model.documents().open(file);
    waitForDocuments(model);
}

// How many inputs reached the host list, said at exit: a harness whose documents never do
// exercises nothing past the decoder.
std::size_t inputsRun = 0;
std::size_t inputsListed = 0;

void sayWhatReachedTheList() {
    std::fprintf(stderr, "saved_scan_model: %zu of %zu inputs reached the host list\n",
                 inputsListed, inputsRun);
}

void exportEverything(const AppModel& model) {
    for (const ExportFormat format : CaseList<ExportFormat>::values) {
        (void)model.documents().exportText(format, true);
        (void)model.documents().exportText(format, false);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    std::atexit(sayWhatReachedTheList);
    return 0;
}

// Mutations that keep the input a document, so that most inputs reach the list.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    return quarry::fuzz::mutateSavedScan(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto document = fuzz::scratchFolder() / "opened.quarrydoc";
    static const auto saved = fuzz::scratchFolder() / "saved.quarrydoc";
    fuzz::writeFile(document, fuzz::bytesOf(data, size));
    std::error_code ignored;
    std::filesystem::remove(saved, ignored);

    const auto dialogs = std::make_shared<ScriptedDialogs>();
    const auto alerts = std::make_shared<CountedAlerts>();
    AppModel::Parts parts = AppModel::headlessParts();
    parts.desktop.fileDialogs = dialogs;
    parts.desktop.alerts = alerts;
    parts.desktop.cacheDir = fuzz::scratchFolder() / "cache";
    // Labels that documents bring go to this model's own store, never to the user's file.
    AppModel model(std::make_shared<MemoryPreferencesStore>(), false, std::move(parts));

    ++inputsRun;
    openAndWait(model, document);
    if (alerts->count != 0) {
        return 0; // refused, with its message
    }
    ScanController& scan = model.scan();
    inputsListed += scan.hosts().all().empty() ? 0 : 1;
    for (const SortKey key : CaseList<SortKey>::values) {
        model.scan().list().toggleSort(key);
        (void)scan.list().filteredHosts();
        model.scan().list().toggleSort(key);
        (void)scan.list().filteredHosts();
    }
    scan.list().chooseShowDeadHosts(true);
    scan.list().setSearchQuery(size > 0 ? std::string(1, static_cast<char>(data[0])) : "1");
    (void)scan.list().filteredHosts();
    scan.list().setSearchQuery({});
    scan.list().setFilterHasOpenPorts(true);
    scan.list().setFilterHasLabel(true);
    scan.list().setFilterHasVendor(true);
    scan.list().setFilterIdentifiedDevice(true);
    (void)scan.list().filteredHosts();
    exportEverything(model);
    scan.list().setFilterHasOpenPorts(false);
    scan.list().setFilterHasLabel(false);
    scan.list().setFilterHasVendor(false);
    scan.list().setFilterIdentifiedDevice(false);
    exportEverything(model);
    (void)model.status().statusMessage();

    dialogs->answers.push_back(document);
    model.documents().compareSnapshotPanel();
    waitForDocuments(model);
    model.selectAll();
    (void)model.inspectedHost();

    if (scan.hosts().all().empty()) {
        return 0; // nothing to save
    }
    const auto hostsBefore = scan.hosts().all().size();
    dialogs->answers.push_back(saved);
    model.documents().saveSnapshotPanel();
    openAndWait(model, saved);
    if (alerts->count != 0 || scan.hosts().all().size() != hostsBefore) {
        std::abort(); // what the model saved does not reopen as it was
    }
    return 0;
}
