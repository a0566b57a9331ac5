// A saved scan opened in the application model as the window does it, then sorted by every
// column both ways, filtered, exported in every format, compared with itself, saved and
// opened again. A document that does not open must say why in the window's alert; what the
// model saved must save and reopen without an alert, with the same hosts, field for field.
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/comparison/scan_comparison.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/window_presentation.h"
#include "core/model/host_fields.h"
#include "core/model/memory_preferences_store.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Every alert the window shows: the model's own (WindowPresentation, where documents alert) and
// those handed to the desktop.
class ShownAlerts {
public:
    ShownAlerts(AppModel& model, const CountedAlerts& desktop) : m_desktop(desktop) {
        QObject::connect(&model.presentation(), &WindowPresentation::alertChanged, &m_context,
                         [this, &model] {
                             if (const auto& alert = model.presentation().alert()) {
                                 ++m_window;
                                 m_last = alert->title + ": " + alert->message;
                             }
                         });
    }
    int count() const { return m_window + m_desktop.count; }
    const std::string& last() const { return m_last; }

private:
    QObject m_context; // ends the connection with this count
    const CountedAlerts& m_desktop;
    int m_window = 0;
    std::string m_last;
};

// Opens, comparisons and saves run on a worker thread and land from the event loop: run it
// until they have.
void waitForDocuments(const AppModel& model) {
    while (model.documents().openingFile() || model.documents().baseline().comparingFile() ||
           model.documents().saver().savingFile()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::sendPostedEvents();
}

void openAndWait(AppModel& model, const std::filesystem::path& file) {
    model.documents().open(file);
    waitForDocuments(model);
}

// A save may be written on a worker thread: the file appears, whole, once it is written (it
// replaces the name in one step), and a failure is an alert.
void saveAndWait(AppModel& model, const std::filesystem::path& file, const ShownAlerts& alerts) {
    const int before = alerts.count();
    model.documents().saver().saveSnapshotPanel();
    waitForDocuments(model);
    if (!std::filesystem::exists(file) && alerts.count() == before) {
        std::fprintf(stderr, "saved_scan_model: a save ended with no file and no alert\n");
        std::abort();
    }
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "saved_scan_model: %s\n", what.c_str());
    std::abort();
}

// The first saved field in which `reopened` differs from `saved`, or nothing: the id is new and
// how the address was found is not saved.
std::optional<std::string_view> firstChangedField(const Host& saved, const Host& reopened) {
    std::optional<std::string_view> changed;
    HostFields::forEach([&](const auto& field) {
        if (!changed && field.saved() && !(saved.*field.member == reopened.*field.member)) {
            changed = field.key;
        }
    });
    return changed;
}

void expectSameHosts(const std::vector<Host>& saved, const std::vector<Host>& reopened) {
    if (reopened.size() != saved.size()) {
        fail("saved " + std::to_string(saved.size()) + " hosts, reopened " +
             std::to_string(reopened.size()));
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (const auto field = firstChangedField(saved[i], reopened[i])) {
            fail("host " + std::to_string(i) + " (" + saved[i].ip + ") reopened with another " +
                 std::string(*field));
        }
    }
}

// How many inputs were refused, opened and reached the host list, said at exit: a harness
// whose documents never do exercises nothing past the decoder. libFuzzer runs an input again
// when it freed less than it allocated, to look for a leak; that run counts too.
std::size_t inputsRun = 0;
std::size_t inputsRefused = 0;
std::size_t inputsOpened = 0;
std::size_t inputsListed = 0;

void sayWhatReachedTheList() {
    std::fprintf(stderr,
                 "saved_scan_model: of %zu inputs, %zu were refused with an alert, %zu opened, "
                 "%zu reached the host list\n",
                 inputsRun, inputsRefused, inputsOpened, inputsListed);
}

// A document compared with itself: the comparison lands (a large one is worked out on a worker
// and lands from the event loop), and finds nothing new, changed or missing.
void expectNoDifference(const ScanComparison& comparison) {
    while (comparison.computing()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const auto& diff = comparison.diff();
    if (comparison.baseline() == nullptr || !diff) {
        fail("a document compared with itself gave no comparison");
    }
    if (diff->newCount() != 0 || diff->modifiedCount() != 0 || diff->missingCount() != 0 ||
        !diff->changesByAnchor().empty()) {
        fail("a document compared with itself differs: +" + std::to_string(diff->newCount()) +
             " ~" + std::to_string(diff->modifiedCount()) + " -" +
             std::to_string(diff->missingCount()));
    }
}

void exportEverything(const AppModel& model) {
    for (const ExportFormat format : CaseList<ExportFormat>::values) {
        (void)model.documents().exporter().exportText(format, true);
        (void)model.documents().exporter().exportText(format, false);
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

namespace {

void openSortExportAndSave(const std::uint8_t* data, std::size_t size) {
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

    const ShownAlerts shown(model, *alerts);

    ++inputsRun;
    openAndWait(model, document);
    ScanController& scan = model.scan();
    // An open that fails says why; one that works may still alert (labels not taken).
    if (scan.snapshotURL() != document) {
        if (shown.count() == 0) {
            fail("a document was neither opened nor refused with an alert");
        }
        ++inputsRefused;
        return;
    }
    ++inputsOpened;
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
    model.documents().baseline().compareSnapshotPanel();
    waitForDocuments(model);
    expectNoDifference(scan.comparison());
    model.selectAll();
    (void)model.inspectedHost();

    if (scan.hosts().listedCount() == 0) {
        return; // nothing to save
    }
    const std::vector<Host> listed = scan.makeSnapshot().hosts; // every listed host
    const int alertsBefore = shown.count();
    dialogs->answers.push_back(saved);
    saveAndWait(model, saved, shown);
    if (shown.count() != alertsBefore) {
        fail("a document that opened could not be saved: " + shown.last());
    }
    openAndWait(model, saved);
    if (shown.count() != alertsBefore || scan.snapshotURL() != saved) {
        fail("what the model saved did not reopen: " + shown.last());
    }
    expectSameHosts(listed, scan.makeSnapshot().hosts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    openSortExportAndSave(data, size);
    // The model's timers are deleted later, from the event loop: delete them before the run
    // ends, or every run would seem to leak them (and libFuzzer would run it again).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
