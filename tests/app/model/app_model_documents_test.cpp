#include "app/model/app_model.h"
#include "app/model/text/document_date.h"

#include "app/model/hosts/saved_scan.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "core/report/snapshot_io.h"
#include "core/text/date_text.h"
#include "support/app_model_fixture.h"
#include "support/bound_socket.h"
#include "support/locale_fixture.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <numeric>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quarry {
namespace {

using namespace std::chrono_literals;
using testing::AppModelTest;
namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Whether the whole of `text` matches `pattern`, both UTF-8.
bool matchesWhole(const std::string& text, const std::string& pattern) {
    const QRegularExpression whole(
        QRegularExpression::anchoredPattern(QString::fromStdString(pattern)));
    return whole.match(QString::fromStdString(text)).hasMatch();
}

// Lets a writer stuck on a FIFO go after a while, by opening the FIFO's other end, which stays
// open (and drained) until the rescue goes; tells whether it had to.
class FifoRescue {
public:
    explicit FifoRescue(const fs::path& fifo)
        : m_thread([this, fifo](std::stop_token stop) {
              std::mutex mutex;
              std::unique_lock lock(mutex);
              std::condition_variable_any().wait_for(lock, stop, 5s, [] { return false; });
              if (stop.stop_requested()) {
                  return;
              }
              m_rescued = true;
              const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
              char buffer[4096];
              while (!stop.stop_requested()) {
                  if (::read(fd, buffer, sizeof buffer) <= 0) {
                      std::this_thread::sleep_for(1ms);
                  }
              }
              ::close(fd);
          }) {}
    bool rescued() const { return m_rescued; }

private:
    std::atomic<bool> m_rescued = false;
    std::jthread m_thread;
};

// A document of `count` answering hosts from 10.0.x.y on, written to `file`.
void writeDocument(const fs::path& file, int count, const std::string& range = "10.0.0.0/16") {
    ScanSnapshot document;
    document.createdAt = std::chrono::sys_seconds(std::chrono::hours(500'000));
    document.rangeInput = range;
    for (int i = 0; i < count; ++i) {
        Host record;
        record.ip = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        record.hostname = "host-" + std::to_string(i);
        document.hosts.push_back(std::move(record));
    }
    write(file, *SnapshotIO::encode(document));
}

class AppModelDocumentsTest : public AppModelTest {
protected:
    void twoHostsAndOneSilent() {
        startRun("10.0.0.1-10.0.0.3");
        auto silent = aliveHost("10.0.0.3");
        silent.status = Host::Status::dead;
        auto nas = aliveHost("10.0.0.2");
        nas.hostname = "nas";
        nas.openPorts = {22, 445};
        feed({HostEvent{aliveHost("10.0.0.1")}, HostEvent{nas}, HostEvent{silent},
              ProgressEvent{3, 3}, DoneEvent{}});
        endRun();
    }
    void answerDialog(std::optional<fs::path> file) { desktop.dialogs->answers.push_back(file); }
    const std::vector<std::pair<std::string, std::string>>& alerts() const { return m_alerts; }
    std::optional<Alert> lastAlert() { return model().presentation().alert(); }

    QTemporaryDir dir;
    fs::path folder{dir.path().toStdString()};

private:
    std::vector<std::pair<std::string, std::string>> m_alerts;
};

TEST_F(AppModelDocumentsTest, SavedScanRoundTripsThroughAFile) {
    model().documents().saver().saveSnapshotPanel();
    EXPECT_TRUE(desktop.dialogs->saveRequests.empty()) << "no hosts: no dialog";

    twoHostsAndOneSilent();
    const auto file = folder / "scan.quarrydoc";
    answerDialog(file);
    model().documents().saver().saveSnapshotPanel();
    ASSERT_EQ(desktop.dialogs->saveRequests.size(), 1u);
    EXPECT_TRUE(matchesWhole(desktop.dialogs->saveRequests[0].proposedName,
                             R"(Quarrymap-\d{4}-\d\d-\d\d-\d{4}\.quarrydoc)"));
    waitForOpen();
    EXPECT_EQ(model().status().statusMessage(), "Scan saved: scan.quarrydoc");
    ASSERT_TRUE(SavedScan::read(file));
    EXPECT_EQ(SavedScan::read(file)->hosts.size(), 3u);

    // Reopened under another name: the extension plays no part.
    const auto legacy = folder / "old.hostsweep.json";
    fs::copy_file(file, legacy);
    controller().deleteHosts({controller().hosts().all()[0].id});
    answerDialog(legacy);
    model().documents().openSnapshotPanel();
    waitForOpen();
    EXPECT_EQ(controller().hosts().all().size(), 3u);
    EXPECT_EQ(controller().snapshotURL(), legacy);
    EXPECT_EQ(model().status().statusMessage(),
              "Scan from " + documentDate(SavedScan::read(file)->createdAt) + " opened");
    timers->advance(3s);
    EXPECT_EQ(model().status().statusMessage(), "Opened scan: 2 devices");
}

// A saved scan may carry any year from 0000 to 9999, far beyond the nanoseconds of the clock
// (1678-2262): each shows as it is.
TEST_F(AppModelDocumentsTest, DocumentDatesOfEveryYearShowAsTheyAre) {
    const TimeZoneGuard utc("UTC");
    struct Case {
        const char* saved;
        const char* english;
        const char* french;
    };
    const Case cases[] = {
        {"0000-01-01T00:00:00Z", "Jan 1, 0000 at 12:00 AM", "1 janv. 0000 à 00:00"},
        {"1012-06-09T15:04:00Z", "Jun 9, 1012 at 3:04 PM", "9 juin 1012 à 15:04"},
        {"1677-09-21T00:12:43Z", "Sep 21, 1677 at 12:12 AM", "21 sept. 1677 à 00:12"},
        {"2026-02-15T12:30:00+01:00", "Feb 15, 2026 at 11:30 AM", "15 févr. 2026 à 11:30"},
        {"2262-04-11T23:47:17Z", "Apr 11, 2262 at 11:47 PM", "11 avr. 2262 à 23:47"},
        {"9999-12-31T23:59:59Z", "Dec 31, 9999 at 11:59 PM", "31 déc. 9999 à 23:59"},
        // An offset east of UTC takes the first moment of year 0000 into the year before.
        {"0000-01-01T00:00:00+05:00", "Dec 31, -0001 at 7:00 PM", "31 déc. -0001 à 19:00"},
    };
    for (const auto& tc : cases) {
        const auto date = DateText::parseIso8601(tc.saved);
        ASSERT_TRUE(date) << tc.saved;
        EXPECT_EQ(documentDate(*date), tc.english) << tc.saved;
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(documentDate(*date), tc.french) << tc.saved;
    }

    {
        // Shown west of UTC, year 0000 begins in the year before.
        const TimeZoneGuard west("EST5");
        const auto first = DateText::parseIso8601("0000-01-01T00:00:00Z");
        EXPECT_EQ(documentDate(*first), "Dec 31, -0001 at 7:00 PM");
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(documentDate(*first), "31 déc. -0001 à 19:00");
    }

    // Opened and compared, as the status line shows it.
    ScanSnapshot old;
    old.createdAt = *DateText::parseIso8601("1012-06-09T15:04:00Z");
    old.rangeInput = "10.0.0.1";
    write(folder / "old.quarrydoc", SnapshotIO::encode(old).value());
    openAndWait(folder / "old.quarrydoc");
    EXPECT_EQ(model().status().statusMessage(), "Scan from Jun 9, 1012 at 3:04 PM opened");
}

TEST_F(AppModelDocumentsTest, FailedOpenSaveAndCompareAreAlertsThatChangeNothing) {
    twoHostsAndOneSilent();
    const auto before = controller().hosts().all();
    write(folder / "notes.quarrydoc", "{\"hello\": 1}");

    openAndWait(folder / "notes.quarrydoc");
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Could not open file");
    EXPECT_FALSE(lastAlert()->message.empty());
    EXPECT_EQ(controller().hosts().all(), before);

    // A failed comparison keeps the baseline in place, and says why as the reader does.
    const auto base = folder / "base.quarrydoc";
    writeDocument(base, 2);
    model().documents().baseline().compare(base);
    waitForOpen();
    ASSERT_TRUE(controller().comparison().baseline());
    answerDialog(folder / "notes.quarrydoc");
    model().documents().baseline().compareSnapshotPanel();
    waitForOpen();
    EXPECT_EQ(lastAlert()->title, "Could not compare scan");
    EXPECT_EQ(lastAlert()->message, SavedScan::read(folder / "notes.quarrydoc").error());
    ASSERT_TRUE(controller().comparison().baseline());
    EXPECT_EQ(controller().comparison().baseline()->hosts.size(), 2u);

    // A folder where a file is: the save fails and the file there stays whole.
    write(folder / "blocker", "keep me");
    answerDialog(folder / "blocker" / "scan.quarrydoc");
    model().documents().saver().saveSnapshotPanel();
    waitForOpen();
    EXPECT_EQ(lastAlert()->title, "Could not save file");
    EXPECT_EQ(contents(folder / "blocker"), "keep me");

    LanguageGuard french(AppLanguage::fr);
    openAndWait(folder / "missing.quarrydoc");
    EXPECT_EQ(lastAlert()->title, "Ouverture impossible");
}

TEST_F(AppModelDocumentsTest, LabelsAScanMayNotAddAreCountedInAnAlert) {
    ScanSnapshot document;
    document.createdAt = std::chrono::sys_seconds(std::chrono::hours(500'000));
    document.rangeInput = "10.0.0.0/24";
    document.hosts.push_back(Host(aliveHost("10.0.0.1")));
    document.labels = {{"10.0.0.1", "Printer"},
                       {"10.0.0.2", std::string(1001, 'x')},
                       {"10.0.0.3", std::string(5000, 'x')}};
    const auto file = folder / "labels.quarrydoc";
    write(file, *SnapshotIO::encode(document));

    openAndWait(file);
    EXPECT_EQ(controller().labels().table(), (LabelTable{{"10.0.0.1", "Printer"}}));
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Labels not added");
    EXPECT_EQ(lastAlert()->message.rfind("2 labels of this scan were not added to yours", 0), 0u)
        << lastAlert()->message;

    model().presentation().setAlert(std::nullopt);
    controller().labels().set(std::nullopt, controller().hosts().all()[0]);
    document.labels.erase("10.0.0.3");
    write(file, *SnapshotIO::encode(document));
    LanguageGuard french(AppLanguage::fr);
    openAndWait(file);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message.rfind("1 étiquette de ce scan n'a pas été ajoutée", 0), 0u)
        << lastAlert()->message;

    // Counts are grouped, in each language.
    model().presentation().setAlert(std::nullopt);
    for (int i = 0; i < 1001; ++i) {
        document.labels["10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250)] =
            std::string(1001, 'y');
    }
    write(file, *SnapshotIO::encode(document));
    openAndWait(file);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(
        lastAlert()->message.rfind("1\u00A0002 étiquettes de ce scan n'ont pas été ajoutées", 0),
        0u)
        << lastAlert()->message;
    EXPECT_NE(lastAlert()->message.find("plus de 1\u00A0000 caractères"), std::string::npos);
    model().presentation().setAlert(std::nullopt);
    LanguageGuard english(AppLanguage::en);
    openAndWait(file);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message.rfind("1,002 labels of this scan were not added", 0), 0u)
        << lastAlert()->message;
}

// A saved scan is read off the main thread: until it arrives the current results stay and the
// window says what it is reading; then it is shown as before.
TEST_F(AppModelDocumentsTest, ASavedScanIsReadWhileTheWindowGoesOn) {
    twoHostsAndOneSilent();
    const auto before = controller().hosts().all();
    const auto file = folder / "office.quarrydoc";
    writeDocument(file, 5, "10.0.0.0/29");

    int resets = 0;
    QObject::connect(&controller().hosts(), &ScanHosts::hostsReset, [&] { ++resets; });
    model().documents().open(file);
    EXPECT_EQ(model().documents().openingFile(), file);
    EXPECT_TRUE(model().status().isBusy());
    EXPECT_TRUE(model().status().isIndeterminate());
    EXPECT_EQ(model().status().statusMessage(), "Opening “office.quarrydoc”…");
    EXPECT_EQ(controller().hosts().all(), before);
    {
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(model().status().statusMessage(), "Ouverture de «\u00A0office.quarrydoc\u00A0»…");
    }

    waitForOpen();
    EXPECT_FALSE(model().documents().openingFile());
    EXPECT_FALSE(model().status().isBusy());
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(controller().hosts().all().size(), 5u);
    EXPECT_EQ(controller().hosts().all()[4].hostname, "host-4");
    EXPECT_EQ(controller().settings().rangeInput(), "10.0.0.0/29");
    EXPECT_EQ(controller().snapshotURL(), file);
    EXPECT_EQ(controller().list().filteredHosts().size(), 5u) << "listed with their keys";
    EXPECT_EQ(model().status().statusMessage().rfind("Scan from ", 0), 0u)
        << model().status().statusMessage();
}

// The list a saved scan shows is made while it is read, with the search and the order of that
// moment; one changed before it lands is the one the list follows.
TEST_F(AppModelDocumentsTest, ASearchOrOrderChosenWhileAScanIsReadIsTheOneItsListFollows) {
    const auto file = folder / "office.quarrydoc";
    writeDocument(file, 30, "10.0.0.0/27");
    const auto namesShown = [this] {
        std::vector<std::string> names;
        for (const Host& host : controller().list().filteredHosts()) {
            names.push_back(host.hostname.value_or(""));
        }
        return names;
    };

    controller().list().setSortChoice({SortKey::name, false});
    openAndWait(file);
    ASSERT_EQ(namesShown().size(), 30u);
    EXPECT_EQ(namesShown().front(), "host-29") << "in the order chosen before the open";

    model().documents().open(file);
    controller().list().setSearchQuery("host-2");
    controller().list().setSortChoice({});
    waitForOpen();
    EXPECT_EQ(namesShown(), (std::vector<std::string>{"host-2", "host-20", "host-21", "host-22",
                                                      "host-23", "host-24", "host-25", "host-26",
                                                      "host-27", "host-28", "host-29"}));
}

// Only the latest request counts: an open that is overtaken by another open, or by a scan the
// user starts, shows nothing and reports nothing, even when its outcome is already waiting.
TEST_F(AppModelDocumentsTest, AnOpenOvertakenByAnotherRequestLeavesNoTrace) {
    const auto small = folder / "small.quarrydoc";
    const auto large = folder / "large.quarrydoc";
    const auto broken = folder / "broken.quarrydoc";
    writeDocument(small, 3);
    writeDocument(large, 20'000);
    write(broken, "{\"hello\": 1}");

    struct Case {
        const char* name;
        fs::path first;
        fs::path second;
        std::size_t hosts;
    };
    const Case cases[] = {
        {"a broken file overtaken", broken, small, 3},
        {"a small file overtaken", small, large, 20'000},
        {"a large file overtaken", large, small, 3},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        model().presentation().setAlert(std::nullopt);
        int resets = 0;
        const auto watch =
            QObject::connect(&controller().hosts(), &ScanHosts::hostsReset, [&] { ++resets; });
        model().documents().open(tc.first);
        waitForReaders(); // the first outcome is posted and waits in the queue
        model().documents().open(tc.second);
        waitForOpen();
        waitForReaders();
        QCoreApplication::processEvents();
        settle();
        QObject::disconnect(watch);
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(controller().snapshotURL(), tc.second);
        EXPECT_EQ(controller().hosts().all().size(), tc.hosts);
        EXPECT_FALSE(model().presentation().alert());
    }

    // A scan started from the window wins over the document being read.
    controller().settings().setRangeInput("10.0.0.1-10.0.0.2");
    model().documents().open(large);
    model().startScan();
    EXPECT_FALSE(model().documents().openingFile());
    feed({HostEvent{aliveHost("10.0.0.1")}, ProgressEvent{2, 2}, DoneEvent{}});
    endRun();
    waitForReaders();
    QCoreApplication::processEvents();
    settle();
    ASSERT_EQ(controller().hosts().all().size(), 1u);
    EXPECT_EQ(controller().hosts().all()[0].ip, "10.0.0.1");
    EXPECT_FALSE(controller().snapshotURL());
}

// The model may go while a document is still being read, or once its outcome waits to land:
// the reader waits for its worker, and what the worker posted is never run.
TEST_F(AppModelDocumentsTest, AModelMayGoWhileADocumentIsRead) {
    const auto large = folder / "large.quarrydoc";
    writeDocument(large, 20'000);
    for (const bool outcomeWaiting : {false, true}) {
        AppModel reading(std::make_shared<MemoryPreferencesStore>(), false,
                         AppModel::headlessParts());
        reading.documents().open(large);
        QDeadlineTimer deadline(std::chrono::seconds(30));
        while (outcomeWaiting && !reading.documents().fileReadersIdle() && !deadline.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    QCoreApplication::processEvents();
    settle();
}

TEST_F(AppModelDocumentsTest, SavingOverAFileReplacesItWhole) {
    twoHostsAndOneSilent();
    const auto file = folder / "scan.quarrydoc";
    write(file, std::string(1 << 20, 'x'));
    answerDialog(file);
    model().documents().saver().saveSnapshotPanel();
    waitForOpen();
    ASSERT_TRUE(SavedScan::read(file)) << "no tail of the old file is left";
    EXPECT_FALSE(model().presentation().alert());
}

// A FIFO, a device or a socket chosen in the dialog is refused with its reason, and never
// opened: a FIFO without a reader would hold the window for good (a rescue lets it go, and
// fails the case).
TEST_F(AppModelDocumentsTest, SavesAndExportsGoOnlyToFiles) {
    twoHostsAndOneSilent();
    const auto fifo = folder / "scan.quarrydoc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto socketPath = folder / "socket";
    const BoundSocket listener(socketPath, BoundSocket::Mode::listening);
    ASSERT_TRUE(listener.bound());

    struct Case {
        fs::path file;
        std::string english;
        std::string french;
    };
    const Case cases[] = {
        {fifo, "scan.quarrydoc: it is not a regular file (nothing is saved to a pipe or a device).",
         "scan.quarrydoc : ce n'est pas un fichier ordinaire (rien ne s'enregistre dans un tube ou "
         "un périphérique)."},
        {"/dev/null", "null: it is not a regular file (nothing is saved to a pipe or a device).",
         "null : ce n'est pas un fichier ordinaire (rien ne s'enregistre dans un tube ou un "
         "périphérique)."},
        {socketPath, "socket: it is a socket, not a file.",
         "socket : c'est un socket, pas un fichier."},
    };
    const std::string before = model().status().statusMessage();
    for (const auto& tc : cases) {
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            SCOPED_TRACE(tc.file.string());
            LanguageGuard guard(language);
            const bool english = language == AppLanguage::en;
            FifoRescue rescue(fifo);

            model().presentation().setAlert(std::nullopt);
            answerDialog(tc.file);
            model().documents().saver().saveSnapshotPanel();
            waitForOpen();
            ASSERT_TRUE(lastAlert());
            EXPECT_EQ(lastAlert()->title,
                      english ? "Could not save file" : "Enregistrement impossible");
            EXPECT_EQ(lastAlert()->message, english ? tc.english : tc.french);

            model().presentation().setAlert(std::nullopt);
            model().presentation().setPresented(Presentation::exportSheet, true);
            answerDialog(tc.file);
            model().documents().exporter().saveExport();
            ASSERT_TRUE(lastAlert());
            EXPECT_EQ(lastAlert()->title, english ? "Could not export" : "Export impossible");
            EXPECT_EQ(lastAlert()->message, english ? tc.english : tc.french);
            EXPECT_TRUE(model().presentation().isPresented(Presentation::exportSheet));
            EXPECT_FALSE(rescue.rescued()) << "the window waited on the FIFO";
        }
    }
    EXPECT_EQ(model().status().statusMessage(), before) << "nothing flashed as saved";
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A scan is copied between the window's events and encoded and written off its thread: the call
// returns at once with the status line saying what is saved, the document holds the hosts listed
// when the save was confirmed, and a second save waits for the first.
TEST_F(AppModelDocumentsTest, AScanIsSavedWhileTheWindowGoesOn) {
    twoHostsAndOneSilent();
    const auto file = folder / "scan.quarrydoc";

    answerDialog(file);
    model().documents().saver().saveSnapshotPanel();
    EXPECT_EQ(model().documents().saver().savingFile(), file);
    EXPECT_EQ(model().status().statusMessage(), "Saving “scan.quarrydoc”…");
    EXPECT_TRUE(model().status().isBusy());
    {
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(model().status().statusMessage(),
                  "Enregistrement de «\u00A0scan.quarrydoc\u00A0»…");
    }
    const auto expected = SnapshotIO::encode(controller().makeSnapshot()).value();
    controller().deleteHosts({controller().hosts().all()[0].id});
    answerDialog(folder / "second.quarrydoc");
    model().documents().saver().saveSnapshotPanel();
    EXPECT_EQ(desktop.dialogs->saveRequests.size(), 1u) << "no second save meanwhile";

    waitForOpen();
    EXPECT_FALSE(model().documents().saver().savingFile());
    EXPECT_FALSE(model().status().isBusy());
    EXPECT_EQ(model().status().statusMessage(), "Scan saved: scan.quarrydoc");
    EXPECT_EQ(contents(file), expected) << "the hosts listed when confirmed, the removed one too";
    EXPECT_FALSE(model().presentation().alert());
}

// The document is what was listed when the user confirmed the file: a rescan or an open that
// replaces the list, or hosts changed or removed, before its hosts are all copied change nothing
// in it.
TEST_F(AppModelDocumentsTest, ASaveHoldsWhatWasListedWhenConfirmed) {
    // Enough hosts that their copy takes several of the window's turns.
    constexpr int kHosts = 200'000;
    ScanSnapshot listed;
    listed.rangeInput = "10.0.0.0/14";
    for (int i = 0; i < kHosts; ++i) {
        listed.hosts.push_back(
            aliveHost(IPv4::string(0x0A000000u + static_cast<std::uint32_t>(i))));
    }
    ScanSnapshot opened;
    opened.hosts = {aliveHost("192.0.2.1")};
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"an open lands", [&] { controller().applySnapshot(opened); }},
        {"hosts change and go",
         [&] {
             const auto& all = controller().hosts().all();
             controller().refreshHost(all[all.size() - 2].id);
             controller().deleteHosts({all[1].id, all[all.size() / 2].id, all.back().id});
         }},
        // Last: the run goes on.
        {"a rescan", [&] { startRun("127.0.0.1-127.0.0.3"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller().applySnapshot(listed);
        const auto expected = SnapshotIO::encode(controller().makeSnapshot()).value();
        const auto file = folder / "scan.quarrydoc";
        answerDialog(file);
        model().documents().saver().saveSnapshotPanel();
        c.change();
        waitForOpen();
        EXPECT_EQ(model().status().statusMessage(), "Scan saved: scan.quarrydoc");
        const auto saved = contents(file);
        EXPECT_EQ(saved.size(), expected.size());
        EXPECT_TRUE(saved == expected) << "the hosts listed when the save was confirmed";
    }
}

// A quit asked while a scan is being saved waits for the file, the status line saying so, and
// happens once it is saved; a save that then fails is an alert and the quit does not happen.
TEST_F(AppModelDocumentsTest, AQuitWaitsForTheSaveBeingWritten) {
    twoHostsAndOneSilent();
    int quits = 0;
    const auto quit = [&quits] { ++quits; };
    EXPECT_FALSE(model().documents().quitOnceSaved(quit)) << "no save: nothing to wait for";

    const auto file = folder / "scan.quarrydoc";
    answerDialog(file);
    model().documents().saver().saveSnapshotPanel();
    ASSERT_TRUE(model().documents().quitOnceSaved(quit));
    EXPECT_EQ(model().status().statusMessage(),
              "Finishing saving “scan.quarrydoc” before quitting…");
    {
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(model().status().statusMessage(),
                  "Fin de l'enregistrement de «\u00A0scan.quarrydoc\u00A0» avant de quitter…");
    }
    EXPECT_EQ(quits, 0);
    waitForOpen();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(SavedScan::read(file)) << "saved before the quit";

    // A folder takes the file's place once the save is under way: the write fails.
    const auto taken = folder / "taken.quarrydoc";
    write(taken, "before");
    answerDialog(taken);
    model().documents().saver().saveSnapshotPanel();
    fs::remove(taken);
    fs::create_directory(taken);
    ASSERT_TRUE(model().documents().quitOnceSaved(quit));
    waitForOpen();
    EXPECT_EQ(quits, 1) << "no quit after a failed save";
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Could not save file");
    EXPECT_NE(model().status().statusMessage(),
              "Finishing saving “taken.quarrydoc” before quitting…");
}

// A quit asked while an export is being made waits for it as for a save, the status line
// saying which, in either language: one for a file is written first, one for the clipboard is
// copied first.
TEST_F(AppModelDocumentsTest, AQuitWaitsForTheExportBeingMade) {
    twoHostsAndOneSilent();
    int quits = 0;
    const auto quit = [&quits] { ++quits; };
    const auto exported = folder / "hosts.csv";
    struct Case {
        const char* name;
        std::function<void()> start;
        std::string english;
        std::string french;
    };
    const Case cases[] = {
        {"a file",
         [&] {
             answerDialog(exported);
             model().documents().exporter().saveExport();
         },
         "Finishing the export to “hosts.csv” before quitting…",
         "Fin de l'export vers «\u00A0hosts.csv\u00A0» avant de quitter…"},
        {"the clipboard", [&] { model().documents().exporter().copyExport(); },
         "Finishing the export for the clipboard before quitting…",
         "Fin de l'export pour le presse-papiers avant de quitter…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quits = 0;
        timers->advance(StatusLine::flashDuration); // the case before flashed its outcome
        c.start();
        ASSERT_TRUE(model().documents().quitOnceSaved(quit));
        EXPECT_EQ(model().status().statusMessage(), c.english);
        {
            LanguageGuard french(AppLanguage::fr);
            EXPECT_EQ(model().status().statusMessage(), c.french);
        }
        EXPECT_EQ(quits, 0);
        waitForOpen();
        EXPECT_EQ(quits, 1);
    }
    EXPECT_TRUE(fs::exists(exported)) << "exported before the quit";
    ASSERT_EQ(desktop.clipboard->texts.size(), 1u) << "copied before the quit";
    EXPECT_EQ(desktop.clipboard->texts[0].substr(0, 3), "IP,");
}

// Every port of 150 hosts open makes a document of about 140 MiB, more than an open reads: the
// save is refused with its reason before anything is written, and no success is flashed.
TEST_F(AppModelDocumentsTest, AScanTooLargeToReopenIsNotSaved) {
    std::vector<int> everyPort(65'535);
    std::iota(everyPort.begin(), everyPort.end(), 1);
    std::vector<ScanEvent> events;
    for (int i = 1; i <= 150; ++i) {
        Host host = aliveHost("10.0.0." + std::to_string(i));
        host.openPorts = everyPort;
        events.emplace_back(HostEvent{std::move(host)});
    }
    startRun("10.0.0.1-10.0.0.150");
    feed(events);
    endRun();
    const auto file = folder / "scan.quarrydoc";
    write(file, "the scan saved before");
    const std::string before = model().status().statusMessage();

    answerDialog(file);
    model().documents().saver().saveSnapshotPanel();
    waitForOpen();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Could not save file");
    EXPECT_TRUE(
        matchesWhole(lastAlert()->message,
                     "Could not save “scan\\.quarrydoc”: the file would take 1[34]\\d\u00A0MiB, "
                     "more than the 128\u00A0MiB a saved scan may take to be opened again\\. "
                     "Nothing was written\\."))
        << lastAlert()->message;
    EXPECT_EQ(contents(file), "the scan saved before");
    EXPECT_EQ(model().status().statusMessage(), before);

    LanguageGuard french(AppLanguage::fr);
    answerDialog(file);
    model().documents().saver().saveSnapshotPanel();
    waitForOpen();
    EXPECT_EQ(lastAlert()->title, "Enregistrement impossible");
    EXPECT_TRUE(lastAlert()->message.starts_with(
        "Impossible d'enregistrer «\u00A0scan.quarrydoc\u00A0» : le fichier ferait "))
        << lastAlert()->message;
    EXPECT_NE(lastAlert()->message.find("plus que les 128\u00A0Mio"), std::string::npos);
    EXPECT_EQ(contents(file), "the scan saved before");
}

TEST_F(AppModelDocumentsTest, CompareSetsTheBaseline) {
    twoHostsAndOneSilent();
    const auto file = folder / "base.quarrydoc";
    answerDialog(file);
    model().documents().saver().saveSnapshotPanel();
    waitForOpen();
    answerDialog(file);
    model().documents().baseline().compareSnapshotPanel();
    waitForOpen();
    ASSERT_TRUE(controller().comparison().baseline());
    EXPECT_EQ(model().status().statusMessage(),
              "Comparing with scan from " +
                  documentDate(controller().comparison().baseline()->createdAt));
}

// A baseline is read off the main thread, as a saved scan is opened: the call returns at
// once, the read ends while this thread does no work, and the baseline in place stays until
// the outcome lands from the event loop.
TEST_F(AppModelDocumentsTest, ABaselineIsReadWhileTheWindowGoesOn) {
    twoHostsAndOneSilent();
    const auto file = folder / "base.quarrydoc";
    writeDocument(file, 20'000);

    model().documents().baseline().compare(file);
    EXPECT_EQ(model().documents().baseline().comparingFile(), file);
    EXPECT_TRUE(model().status().isBusy());
    EXPECT_TRUE(model().status().isIndeterminate());
    EXPECT_EQ(model().status().statusMessage(), "Reading the baseline “base.quarrydoc”…");
    {
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(model().status().statusMessage(),
                  "Lecture du scan de référence «\u00A0base.quarrydoc\u00A0»…");
    }
    waitForReaders();
    EXPECT_FALSE(controller().comparison().baseline()) << "read on a worker, not landed yet";

    waitForOpen();
    EXPECT_FALSE(model().documents().baseline().comparingFile());
    EXPECT_FALSE(model().status().isBusy());
    ASSERT_TRUE(controller().comparison().baseline());
    // So large a comparison is worked out on a worker too.
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (controller().comparison().computing() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(controller().comparison().diff());
    EXPECT_EQ(controller().comparison().diff()->modifiedCount(), 2);
    EXPECT_EQ(controller().comparison().diff()->missingCount(), 20'000 - 2);
    EXPECT_EQ(model().status().statusMessage(),
              "Comparing with scan from " +
                  documentDate(controller().comparison().baseline()->createdAt));
}

// Only the latest request counts: a comparison overtaken by another comparison or by an open
// sets nothing and reports nothing, even when its outcome is already waiting.
TEST_F(AppModelDocumentsTest, AComparisonOvertakenByAnotherRequestLeavesNoTrace) {
    const auto small = folder / "small.quarrydoc";
    const auto large = folder / "large.quarrydoc";
    const auto broken = folder / "broken.quarrydoc";
    writeDocument(small, 3);
    writeDocument(large, 20'000);
    write(broken, "{\"hello\": 1}");

    struct Case {
        const char* name;
        fs::path first;
        std::function<void(AppModel&)> then;
        std::optional<std::size_t> baselineHosts;
    };
    const Case cases[] = {
        {"a broken file overtaken", broken,
         [&](AppModel& m) { m.documents().baseline().compare(small); }, 3},
        {"a small file overtaken", small,
         [&](AppModel& m) { m.documents().baseline().compare(large); }, 20'000},
        {"a large file overtaken", large,
         [&](AppModel& m) { m.documents().baseline().compare(small); }, 3},
    };
    for (const bool outcomeWaiting : {false, true}) {
        for (const auto& tc : cases) {
            SCOPED_TRACE(std::string(tc.name) + (outcomeWaiting ? ", outcome waiting" : ""));
            model().presentation().setAlert(std::nullopt);
            controller().comparison().clear();
            int baselines = 0;
            const auto watch = QObject::connect(
                &controller().comparison(), &ScanComparison::baselineChanged, [&] { ++baselines; });
            model().documents().baseline().compare(tc.first);
            if (outcomeWaiting) {
                waitForReaders();
            }
            tc.then(model());
            waitForOpen();
            waitForReaders();
            QCoreApplication::processEvents();
            settle();
            QObject::disconnect(watch);
            EXPECT_FALSE(model().presentation().alert());
            const auto& baseline = controller().comparison().baseline();
            EXPECT_EQ(baselines, tc.baselineHosts ? 1 : 0);
            EXPECT_EQ(baseline ? std::optional(baseline->hosts.size()) : std::nullopt,
                      tc.baselineHosts);
        }
    }
}

// A comparison outlasts runs and opened scans: a baseline being read lands whatever the user
// opens, scans or types meanwhile, and nothing says it was cancelled.
TEST_F(AppModelDocumentsTest, ABaselineBeingReadLandsWhateverElseTheUserDoes) {
    const auto base = folder / "base.quarrydoc";
    writeDocument(base, 2'000);
    const auto document = folder / "office.quarrydoc";
    writeDocument(document, 3, "10.0.0.0/30");
    const auto list = folder / "list.txt";
    write(list, "10.9.0.1\n");

    struct Case {
        const char* name;
        std::function<void(AppModel&)> action;
    };
    const Case cases[] = {
        {"a port scan",
         [](AppModel& m) {
             m.scan().hosts().setSelection({m.scan().hosts().all()[0].id});
             m.beginPortScan();
             ASSERT_TRUE(m.startPortScan());
         }},
        {"a range", [](AppModel& m) { m.setRange("192.168.7.0/24"); }},
        {"a range being typed", [](AppModel& m) { m.editRange(); }},
        {"an import", [&](AppModel& m) { m.documents().importTargets(list); }},
        {"a scan", [](AppModel& m) { m.startScan(); }},
        {"an open", [&](AppModel& m) { m.documents().open(document); }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        twoHostsAndOneSilent();
        controller().comparison().clear();
        model().status().flash("before");
        model().documents().baseline().compare(base);
        tc.action(model());
        EXPECT_EQ(model().documents().baseline().comparingFile(), base);
        EXPECT_EQ(model().status().statusFlash(), "before") << "nothing was cancelled";
        controller().stop();
        waitForOpen();
        ASSERT_TRUE(controller().comparison().baseline());
        EXPECT_EQ(controller().comparison().baseline()->hosts.size(), 2'000u);
        EXPECT_FALSE(model().presentation().alert());
    }
}

// Only a newer comparison, Clear Comparison or Escape ends a baseline being read; Escape also
// stops a saved scan being opened. Each says so as it always has.
TEST_F(AppModelDocumentsTest, OnlyTheUserEndsABaselineBeingRead) {
    const auto base = folder / "base.quarrydoc";
    writeDocument(base, 2'000);
    const auto small = folder / "small.quarrydoc";
    writeDocument(small, 3);
    const auto document = folder / "office.quarrydoc";
    writeDocument(document, 5, "10.0.0.0/29");
    const std::string cancelled = "Comparison with “base.quarrydoc” cancelled";
    const auto letItLand = [this] {
        waitForReaders();
        QCoreApplication::processEvents();
        waitForOpen();
    };

    // Clear Comparison ends the read and the baseline in place.
    model().documents().baseline().compare(small);
    waitForOpen();
    ASSERT_TRUE(controller().comparison().baseline());
    model().documents().baseline().compare(base);
    model().documents().baseline().clear();
    EXPECT_FALSE(model().documents().baseline().comparingFile());
    EXPECT_EQ(model().status().statusFlash(), cancelled);
    letItLand();
    EXPECT_FALSE(controller().comparison().baseline());

    // Escape stops the baseline and the open being read; the baseline in place stays.
    model().documents().baseline().compare(small);
    waitForOpen();
    model().documents().baseline().compare(base);
    model().documents().open(document);
    model().documents().cancelEveryRead();
    EXPECT_FALSE(model().documents().baseline().comparingFile());
    EXPECT_FALSE(model().documents().openingFile());
    EXPECT_EQ(model().status().statusFlash(), cancelled);
    letItLand();
    ASSERT_TRUE(controller().comparison().baseline());
    EXPECT_EQ(controller().comparison().baseline()->hosts.size(), 3u);
    EXPECT_FALSE(controller().snapshotURL());

    model().documents().open(document);
    model().documents().cancelEveryRead();
    EXPECT_EQ(model().status().statusFlash(), "Opening “office.quarrydoc” cancelled");
    letItLand();
    EXPECT_FALSE(controller().snapshotURL());

    LanguageGuard french(AppLanguage::fr);
    model().documents().baseline().compare(base);
    model().documents().cancelEveryRead();
    EXPECT_EQ(model().status().statusFlash(),
              "Comparaison avec «\u00A0base.quarrydoc\u00A0» annulée");
    letItLand();
    EXPECT_EQ(controller().comparison().baseline()->hosts.size(), 3u);
}

TEST_F(AppModelDocumentsTest, ImportInstallsWhatReadsAndCountsWhatDoesNot) {
    write(folder / "good.txt", "10.0.0.7\n");
    write(folder / "mixed.csv", "10.0.0.1\n10.0.1.0/30\nnot an address\n10.0.2.1-10.0.2.3\n"
                                "999.1.1.1\n");
    write(folder / "none.txt", "nothing here\n");

    answerDialog(folder / "good.txt");
    model().documents().importTargetsPanel();
    waitForOpen();
    EXPECT_EQ(model().status().statusMessage(), "1 target imported");

    answerDialog(folder / "mixed.csv");
    model().documents().importTargetsPanel();
    waitForOpen();
    ASSERT_TRUE(controller().settings().importedTargets());
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Partial import");
    const auto n = controller().settings().importedTargets()->targets.size();
    EXPECT_EQ(lastAlert()->message,
              std::to_string(n) + " targets read. 2 unreadable lines skipped.");

    const auto kept = controller().settings().importedTargets();
    answerDialog(folder / "none.txt");
    model().documents().importTargetsPanel();
    waitForOpen();
    EXPECT_EQ(lastAlert()->title, "Could not import file");
    EXPECT_EQ(controller().settings().importedTargets(), kept);

    answerDialog(std::nullopt); // cancelled
    model().documents().importTargetsPanel();
    EXPECT_EQ(lastAlert()->title, "Could not import file");
}

// The user's latest action wins: what they do while a saved scan is read, and the document
// would undo when it lands (the range, an imported list, a port scan), stops the read, and the
// status line says so.
TEST_F(AppModelDocumentsTest, WhatTheUserDoesWhileADocumentIsReadIsNotUndone) {
    const auto document = folder / "office.quarrydoc";
    writeDocument(document, 2'000, "10.0.0.0/16");
    const auto list = folder / "list.txt";
    write(list, "10.9.0.1\n10.9.0.2\n");
    const std::string cancelled = "Opening “office.quarrydoc” cancelled";
    // A read still wanted would land now.
    const auto letItLand = [this] {
        waitForReaders();
        QCoreApplication::processEvents();
        waitForOpen();
    };

    model().documents().open(document);
    model().setRange("192.168.7.0/24");
    EXPECT_FALSE(model().documents().openingFile());
    EXPECT_EQ(model().status().statusMessage(), cancelled);
    letItLand();
    EXPECT_EQ(controller().settings().rangeInput(), "192.168.7.0/24");
    EXPECT_FALSE(controller().snapshotURL());

    // A range being typed: the field would show the typed text under the document's range.
    model().documents().open(document);
    model().editRange();
    EXPECT_FALSE(model().documents().openingFile());
    EXPECT_EQ(model().status().statusMessage(), cancelled);
    letItLand();
    EXPECT_EQ(controller().settings().rangeInput(), "192.168.7.0/24");
    EXPECT_FALSE(controller().snapshotURL());

    model().documents().open(document);
    model().documents().importTargets(list);
    EXPECT_FALSE(model().documents().openingFile());
    EXPECT_EQ(model().status().statusMessage(), cancelled);
    letItLand();
    ASSERT_TRUE(controller().settings().importedTargets());
    EXPECT_EQ(controller().settings().importedTargets()->url, list);
    EXPECT_FALSE(controller().snapshotURL());

    twoHostsAndOneSilent();
    const auto listed = controller().hosts().all().size();
    controller().hosts().setSelection({controller().hosts().all()[0].id});
    model().beginPortScan();
    model().documents().open(document);
    ASSERT_TRUE(model().startPortScan());
    EXPECT_FALSE(model().documents().openingFile());
    EXPECT_EQ(model().status().statusFlash(), cancelled);
    letItLand();
    EXPECT_EQ(controller().hosts().all().size(), listed) << "the port scan's hosts stay";
    EXPECT_FALSE(controller().snapshotURL());
    controller().stop(); // a range is refused while the port scan runs
    settle();

    LanguageGuard french(AppLanguage::fr);
    model().documents().open(document);
    model().setRange("192.168.8.0/24");
    EXPECT_EQ(model().status().statusMessage(),
              "Ouverture de «\u00A0office.quarrydoc\u00A0» annulée");
}

// A target list is read off the window's thread as a saved scan is, and gives way the same
// way to what the user does next.
TEST_F(AppModelDocumentsTest, ATargetListIsReadWhileTheWindowGoesOn) {
    const auto list = folder / "lab.txt";
    write(list, "10.9.0.1\n10.9.0.2\n");
    const auto document = folder / "small.quarrydoc";
    writeDocument(document, 3, "10.0.0.0/30");

    model().documents().importTargets(list);
    EXPECT_EQ(model().documents().importingFile(), list);
    EXPECT_TRUE(model().status().isBusy());
    EXPECT_TRUE(model().status().isIndeterminate());
    EXPECT_EQ(model().status().statusMessage(), "Importing “lab.txt”…");
    EXPECT_FALSE(controller().settings().importedTargets());
    waitForOpen();
    ASSERT_TRUE(controller().settings().importedTargets());
    EXPECT_EQ(model().status().statusMessage(), "2 targets imported");
    EXPECT_FALSE(model().status().isBusy());

    controller().settings().setImportedTargets(std::nullopt);
    model().documents().importTargets(list);
    model().setRange("192.168.7.0/24");
    EXPECT_EQ(model().status().statusMessage(), "Import of “lab.txt” cancelled");
    waitForReaders();
    waitForOpen();
    EXPECT_FALSE(controller().settings().importedTargets());

    model().documents().importTargets(list);
    model().editRange();
    EXPECT_EQ(model().status().statusMessage(), "Import of “lab.txt” cancelled");
    waitForReaders();
    waitForOpen();
    EXPECT_FALSE(controller().settings().importedTargets());

    model().documents().importTargets(list);
    model().documents().open(document);
    EXPECT_FALSE(model().documents().importingFile());
    EXPECT_EQ(model().status().statusFlash(), "Import of “lab.txt” cancelled");
    waitForOpen();
    EXPECT_EQ(controller().snapshotURL(), document);
    EXPECT_FALSE(controller().settings().importedTargets());
}

// A path that ends in "/" has no file name: the status line names it whole while it is read,
// in the words of the alert that follows.
TEST_F(AppModelDocumentsTest, APathWithoutAFileNameIsNamedWhole) {
    const auto list = folder / "lab.txt";
    write(list, "10.9.0.1\n");
    const auto document = folder / "small.quarrydoc";
    writeDocument(document, 3, "10.0.0.0/30");
    const struct {
        std::string path;
        std::function<void(const std::string&)> start;
        std::string english; // the status line's words before the path
        std::string french;
    } cases[] = {
        {list.string() + "/",
         [&](const std::string& path) { model().documents().importTargets(path); }, "Importing “",
         "Import de «\u00A0"},
        {document.string() + "/", [&](const std::string& path) { model().documents().open(path); },
         "Opening “", "Ouverture de «\u00A0"},
    };
    for (const auto& c : cases) {
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            LanguageGuard guard(language);
            model().presentation().setAlert(std::nullopt);
            c.start(c.path);
            EXPECT_EQ(model().status().statusMessage(), language == AppLanguage::en
                                                            ? c.english + c.path + "”…"
                                                            : c.french + c.path + "\u00A0»…");
            waitForOpen();
            ASSERT_TRUE(lastAlert()) << c.path;
            EXPECT_NE(lastAlert()->message.find(c.path), std::string::npos) << lastAlert()->message;
        }
    }
}

// A list longer than one scan covers keeps its first addresses, says so at import, and then
// scans; it is not refused later as too large.
TEST_F(AppModelDocumentsTest, AListLongerThanAScanSaysWhatWasKept) {
    std::string text = "not an address\n";
    for (std::uint32_t i = 0; i < 70'000; ++i) {
        text += IPv4::string(0x0A000000u + i) + "\n";
    }
    write(folder / "huge.txt", text);

    model().documents().importTargets(folder / "huge.txt");
    waitForOpen();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Partial import");
    EXPECT_EQ(lastAlert()->message,
              "The list holds more than 65,536 addresses, the most one scan covers: the first "
              "65,536 were kept, and reading stopped at line 65,538; the rest was not read. 1 "
              "unreadable line skipped.");
    ASSERT_TRUE(controller().settings().importedTargets());
    EXPECT_EQ(controller().settings().importedTargets()->targets.size(), 65'536u);
    EXPECT_EQ(controller().settings().importedTargets()->targets.back(), "10.0.255.255");

    model().startScan();
    EXPECT_TRUE(controller().progress().state().isScanning());
    EXPECT_FALSE(controller().progress().lastError());
    controller().stop();

    LanguageGuard french(AppLanguage::fr);
    write(folder / "huge.txt", text.substr(text.find('\n') + 1));
    model().documents().importTargets(folder / "huge.txt");
    waitForOpen();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message,
              "La liste compte plus de 65\u00A0536 adresses, le plus qu'un scan couvre : les "
              "65\u00A0536 premières sont gardées, et la lecture s'est arrêtée à la ligne "
              "65\u00A0537 ; la suite n'a pas été lue.");
}

TEST_F(AppModelDocumentsTest, FrenchImportCounts) {
    LanguageGuard french(AppLanguage::fr);
    write(folder / "one-bad.txt", "10.0.0.1\n10.0.0.2\nbad\n");
    answerDialog(folder / "one-bad.txt");
    model().documents().importTargetsPanel();
    waitForOpen();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Import partiel");
    EXPECT_EQ(lastAlert()->message, "2 cibles lues. 1 ligne illisible ignorée.");
}

// The import's flash and its alert write their counts in plain digits.
TEST_F(AppModelDocumentsTest, ImportCountsAreInPlainDigitsInBothLanguages) {
    std::string targets;
    for (int i = 0; i < 1500; ++i) {
        targets += "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) + "\n";
    }
    std::string bad;
    for (int i = 0; i < 1000; ++i) {
        bad += "bad\n";
    }
    write(folder / "many.txt", targets);
    write(folder / "many-bad.txt", targets + bad);
    const struct {
        AppLanguage language;
        const char* file;
        const char* flash; // else the alert below
        const char* alert;
    } cases[] = {
        {AppLanguage::fr, "many.txt", "1500 cibles importées", nullptr},
        {AppLanguage::en, "many.txt", "1500 targets imported", nullptr},
        {AppLanguage::fr, "many-bad.txt", nullptr,
         "1500 cibles lues. 1000 lignes illisibles ignorées."},
        {AppLanguage::en, "many-bad.txt", nullptr,
         "1500 targets read. 1000 unreadable lines skipped."},
    };
    for (const auto& c : cases) {
        LanguageGuard language(c.language);
        model().presentation().setAlert(std::nullopt);
        answerDialog(folder / c.file);
        model().documents().importTargetsPanel();
        waitForOpen();
        if (c.flash) {
            EXPECT_FALSE(lastAlert()) << c.flash;
            EXPECT_EQ(model().status().statusMessage(), c.flash);
            continue;
        }
        ASSERT_TRUE(lastAlert()) << c.alert;
        EXPECT_EQ(lastAlert()->message, c.alert);
    }
}

TEST_F(AppModelDocumentsTest, ExportsTheShownRowsOrEveryAliveHost) {
    twoHostsAndOneSilent();
    model().scan().list().chooseShowDeadHosts(true);
    controller().list().setSearchQuery("nas");
    const auto visible = model().documents().exporter().exportRows(true);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].ip, "10.0.0.2");
    const auto all = model().documents().exporter().exportRows(false);
    ASSERT_EQ(all.size(), 2u) << "every alive host, never a silent one";
    EXPECT_EQ(all[0].ip, "10.0.0.1");

    EXPECT_EQ(*model().documents().exporter().exportText(ExportFormat::ipPort, true),
              "10.0.0.2:22\n10.0.0.2:445\n");

    model().presentation().setPresented(Presentation::exportSheet, true);
    model().documents().exporter().copyExport();
    waitForOpen();
    ASSERT_EQ(desktop.clipboard->texts.size(), 1u);
    EXPECT_EQ(desktop.clipboard->texts[0].substr(0, 3), "IP,");
    EXPECT_FALSE(model().presentation().isPresented(Presentation::exportSheet));
    EXPECT_EQ(model().status().statusMessage(), "CSV export copied");
    {
        LanguageGuard french(AppLanguage::fr);
        model().inputs().setExportFormat(ExportFormat::ipPort);
        model().documents().exporter().copyExport();
        waitForOpen();
        EXPECT_EQ(model().status().statusMessage(), "Export Liste IP:port copié");
    }

    model().presentation().setPresented(Presentation::exportSheet, true);
    answerDialog(folder / "ports.txt");
    model().documents().exporter().saveExport();
    waitForOpen();
    EXPECT_TRUE(desktop.dialogs->saveRequests.back().proposedName.ends_with(".txt"));
    EXPECT_EQ(contents(folder / "ports.txt"), "10.0.0.2:22\n10.0.0.2:445\n");
    EXPECT_EQ(model().status().statusMessage(), "Export saved: ports.txt");
    EXPECT_FALSE(model().presentation().isPresented(Presentation::exportSheet));

    // A failed write keeps the sheet open.
    model().presentation().setPresented(Presentation::exportSheet, true);
    answerDialog(folder / "missing-folder" / "ports.txt");
    model().documents().exporter().saveExport();
    waitForOpen();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Could not export");
    EXPECT_TRUE(model().presentation().isPresented(Presentation::exportSheet));
}

// An export is of the hosts listed when it is asked: they are copied between the window's
// events and the text made and written on a worker. The call returns at once with the status
// line saying what is written and no second export taken meanwhile; a host removed and a list
// replaced before the copy reached them are still in the file, byte for byte what the window
// would have written at once.
TEST_F(AppModelDocumentsTest, AnExportIsWrittenWhileTheWindowGoesOn) {
    using Change = std::function<void()>;
    const struct {
        const char* name;
        ExportFormat format;
        bool visibleOnly;
        Change change;
    } cases[] = {
        {"a host removed", ExportFormat::csv, true,
         [this] { controller().deleteHosts({controller().hosts().all()[0].id}); }},
        {"the list replaced by a run", ExportFormat::json, false,
         [this] { startRun("10.0.1.1-10.0.1.3"); }},
        {"nothing", ExportFormat::text, false, [] {}},
        {"a search", ExportFormat::ipPort, true,
         [this] { controller().list().setSearchQuery("none such"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        twoHostsAndOneSilent();
        controller().list().setSearchQuery("");
        // Descending: the export follows the list's order, not the stored one.
        controller().list().setSortChoice({SortKey::ip, false});
        model().inputs().setExportFormat(c.format);
        model().inputs().setExportVisibleOnly(c.visibleOnly);
        const auto expected =
            model().documents().exporter().exportText(c.format, c.visibleOnly).value();
        const auto file = folder / (std::string("export-") + c.name);
        write(file, "the export before");

        model().presentation().setPresented(Presentation::exportSheet, true);
        answerDialog(file);
        model().documents().exporter().saveExport();
        EXPECT_TRUE(model().documents().exporter().isExporting());
        if (&c == &cases[0]) { // later, the flash of the one before shows
            EXPECT_EQ(model().status().statusMessage(),
                      "Exporting to “" + file.filename().string() + "”…");
        }
        EXPECT_TRUE(model().status().isBusy());
        const auto requests = desktop.dialogs->saveRequests.size();
        answerDialog(folder / "second");
        model().documents().exporter().saveExport();
        model().documents().exporter().copyExport();
        EXPECT_EQ(desktop.dialogs->saveRequests.size(), requests) << "no second export meanwhile";
        desktop.dialogs->answers.clear();
        c.change();

        waitForOpen();
        EXPECT_FALSE(model().documents().exporter().isExporting());
        EXPECT_EQ(contents(file), expected);
        EXPECT_EQ(model().status().statusMessage(), "Export saved: " + file.filename().string());
        EXPECT_FALSE(model().presentation().isPresented(Presentation::exportSheet));
        EXPECT_TRUE(desktop.clipboard->texts.empty());
        EXPECT_FALSE(fs::exists(folder / "second"));
        EXPECT_FALSE(lastAlert());
    }
}

// A copy lands on the clipboard once its text is made, not before; the status line says what
// is being made in the meantime, in either language.
TEST_F(AppModelDocumentsTest, AnExportIsCopiedOnceItIsMade) {
    twoHostsAndOneSilent();
    model().inputs().setExportFormat(ExportFormat::json);
    const auto expected =
        model().documents().exporter().exportText(ExportFormat::json, true).value();
    model().presentation().setPresented(Presentation::exportSheet, true);
    model().documents().exporter().copyExport();
    EXPECT_TRUE(desktop.clipboard->texts.empty());
    EXPECT_EQ(model().status().statusMessage(), "Preparing the export for the clipboard…");
    {
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(model().status().statusMessage(),
                  "Préparation de l'export pour le presse-papiers…");
    }
    controller().deleteHosts({controller().hosts().all()[1].id});
    waitForOpen();
    ASSERT_EQ(desktop.clipboard->texts.size(), 1u);
    EXPECT_EQ(desktop.clipboard->texts[0], expected);
    EXPECT_EQ(model().status().statusMessage(), "JSON export copied");
    EXPECT_FALSE(model().presentation().isPresented(Presentation::exportSheet));
}

// An export that cannot be made or written is an alert, the sheet stays, and the file in place
// is kept as it was.
TEST_F(AppModelDocumentsTest, AFailedExportKeepsTheFileAndSaysWhy) {
    startRun("10.0.0.1-10.0.0.2");
    auto odd = aliveHost("10.0.0.1");
    odd.rttMs = std::numeric_limits<double>::infinity();
    feed({HostEvent{odd}, ProgressEvent{1, 2}, DoneEvent{}});
    endRun();
    model().inputs().setExportFormat(ExportFormat::json);
    const auto file = folder / "export.json";
    write(file, "the export before");

    model().presentation().setPresented(Presentation::exportSheet, true);
    answerDialog(file);
    model().documents().exporter().saveExport();
    waitForOpen();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Could not export");
    EXPECT_EQ(lastAlert()->message, "[0].rttMs: a round-trip time must be a finite number");
    EXPECT_EQ(contents(file), "the export before");
    EXPECT_TRUE(model().presentation().isPresented(Presentation::exportSheet));
    EXPECT_FALSE(model().documents().exporter().isExporting());

    model().presentation().setAlert(std::nullopt);
    model().documents().exporter().copyExport();
    waitForOpen();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title, "Could not export");
    EXPECT_TRUE(desktop.clipboard->texts.empty());
    EXPECT_TRUE(model().presentation().isPresented(Presentation::exportSheet));
}

} // namespace
} // namespace quarry
