#include "app/model/run/scan_controller.h"

#include "app/model/controller_fixture.h"
#include "app/model/host_fixtures.h"
#include "app/model/hosts/saved_scan.h"
#include "core/model/json_preferences_store.h"
#include "core/model/memory_preferences_store.h"
#include "core/report/snapshot_io.h"
#include "fake_timers.h"
#include "scripted_scan.h"
#include "support/language_guard.h"
#include "support/posted_events.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace quarry {
namespace {

using test::documentOf;
using test::hostAt;
using test::ipsOf;
using test::listFixture;
using Ips = std::vector<std::string>;
namespace fs = std::filesystem;

using quarry::testing::settle;

// Every test gets its own preferences: labels and favourites are read when a controller is
// made and written after each change.
class HostListTest : public test::ControllerFixture {
protected:
    fs::path pathOf(const std::string& name) const {
        return fs::path(m_dir.path().toStdString()) / name;
    }
    fs::path write(const std::string& name, const std::string& bytes) const {
        const auto file = pathOf(name);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    QTemporaryDir m_dir;
};

// --- Labels and favourites -----------------------------------------------------------------

TEST_F(HostListTest, LabelsAndFavouritesSurviveARestart) {
    PersistedStore::saveRanges(*store, {{"10.0.0.0/8", "beta"}, {"172.16.0.0/12", "Alpha"}});
    auto& c = controller();
    EXPECT_EQ(c.favourites().ranges().at(0).displayTitle(), "Alpha") << "loaded in title order";

    Host printer = hostAt("10.0.0.5");
    c.labels().set("Printer", printer);
    printer.mac = "AA-BB-CC-DD-EE-FF";
    c.labels().set(" Printer ", printer); // the MAC became known: the label moves to it
    c.settings().setRangeInput("192.168.1.0/24 ");
    EXPECT_FALSE(c.favourites().contains(c.settings().rangeInput()));
    c.favourites().toggle(c.settings().rangeInput());
    EXPECT_TRUE(c.favourites().contains(c.settings().rangeInput()));
    c.favourites().rename("10.0.0.0/8", "Zulu");
    c.favourites().remove("172.16.0.0/12");

    const auto reopened = makeController();
    EXPECT_EQ(reopened->labels().table(), (LabelTable{{"aa:bb:cc:dd:ee:ff", "Printer"}}));
    EXPECT_EQ(reopened->favourites().ranges(),
              (std::vector<SavedRange>{{"192.168.1.0/24", std::nullopt}, {"10.0.0.0/8", "Zulu"}}));

    c.settings().setRangeInput("192.168.1.0/24");
    c.favourites().toggle(c.settings().rangeInput());
    c.labels().set(std::nullopt, printer);
    EXPECT_FALSE(store->contains(PersistedStore::labelsKey)) << "an empty table is removed";
    EXPECT_EQ(makeController()->favourites().ranges(),
              (std::vector<SavedRange>{{"10.0.0.0/8", "Zulu"}}));
}

// Two windows on one preferences file: each change is made to what the file holds then.
TEST_F(HostListTest, TwoWindowsOnOneFileKeepEachOthersLabelsAndFavourites) {
    const auto file = pathOf("preferences.json");
    auto first = makeController(std::make_shared<JsonPreferencesStore>(file));
    auto second = makeController(std::make_shared<JsonPreferencesStore>(file));

    first->labels().set("Printer", hostAt("10.0.0.5"));
    second->labels().set("Router", hostAt("10.0.0.1"));
    first->favourites().toggle("10.0.0.0/24");
    second->favourites().toggle("10.1.0.0/24");
    first->favourites().rename("10.0.0.0/24", "Office");

    const LabelTable both = {{"10.0.0.1", "Router"}, {"10.0.0.5", "Printer"}};
    const std::vector<SavedRange> favourites = {{"10.1.0.0/24", std::nullopt},
                                                {"10.0.0.0/24", "Office"}};
    auto reopened = makeController(std::make_shared<JsonPreferencesStore>(file));
    EXPECT_EQ(reopened->labels().table(), both);
    EXPECT_EQ(reopened->favourites().ranges(), favourites);
    EXPECT_EQ(second->labels().table(), both) << "a change brings in what the other stored";
    EXPECT_EQ(first->favourites().ranges(), favourites);

    // Clearing or removing one's own entry leaves the other window's.
    first->labels().set(std::nullopt, hostAt("10.0.0.5"));
    first->favourites().remove("10.0.0.0/24");
    reopened = makeController(std::make_shared<JsonPreferencesStore>(file));
    EXPECT_EQ(reopened->labels().table(), (LabelTable{{"10.0.0.1", "Router"}}));
    EXPECT_EQ(reopened->favourites().ranges(),
              (std::vector<SavedRange>{{"10.1.0.0/24", std::nullopt}}));
}

// A store that makes the changes handed to it later only when told, as a worker would.
class LaterStore final : public PreferencesStore {
public:
    std::optional<nlohmann::json> value(std::string_view key) const override {
        return m_values.value(key);
    }
    void setValue(std::string_view key, nlohmann::json value) override {
        m_values.setValue(key, std::move(value));
    }
    void remove(std::string_view key) override { m_values.remove(key); }
    bool writesInBackground() const override { return true; }
    void modifyLater(std::string_view key, Change change) override {
        m_later.emplace_back(std::string(key), std::move(change));
    }
    std::uint64_t changesGiven() const override { return m_later.size(); }
    std::uint64_t changesShown() const override { return m_shown; }
    void showNext() {
        const auto& [key, change] = m_later.at(m_shown++);
        m_values.modify(key, change);
    }

private:
    MemoryPreferencesStore m_values;
    std::vector<std::pair<std::string, Change>> m_later;
    std::uint64_t m_shown = 0;
};

// Another window's labels read before the store shows this window's own change: the change is
// kept over them until the store shows it, and then what the store says counts.
TEST_F(HostListTest, AReloadKeepsTheChangesTheStoreDoesNotShowYet) {
    const auto later = std::make_shared<LaterStore>();
    auto window = makeController(later);
    window->labels().set("Printer", hostAt("10.0.0.5"));
    window->favourites().toggle("10.0.0.0/24");
    EXPECT_EQ(window->labels().table(), (LabelTable{{"10.0.0.5", "Printer"}}));

    PersistedStore::saveLabels(*later, {{"10.0.0.1", "Router"}});
    PersistedStore::saveRanges(*later, {{"10.2.0.0/16", "Lab"}});
    window->labels().followStore();
    window->favourites().followStore();
    EXPECT_EQ(window->labels().table(),
              (LabelTable{{"10.0.0.1", "Router"}, {"10.0.0.5", "Printer"}}));
    EXPECT_EQ(window->favourites().ranges(),
              (std::vector<SavedRange>{{"10.0.0.0/24", std::nullopt}, {"10.2.0.0/16", "Lab"}}));

    later->showNext();
    later->showNext();
    PersistedStore::saveLabels(*later, {{"10.0.0.1", "Router"}});
    window->labels().followStore();
    EXPECT_EQ(window->labels().table(), (LabelTable{{"10.0.0.1", "Router"}}))
        << "a change the store showed is not made again";
}

// Window B shows what it read when it started; window A then stars a range. A click on B's
// star, which shows it off, saves it: it never removes what A stored.
TEST_F(HostListTest, AStarClickedInAWindowDoesWhatItShowed) {
    const auto file = pathOf("preferences.json");
    auto a = makeController(std::make_shared<JsonPreferencesStore>(file));
    auto b = makeController(std::make_shared<JsonPreferencesStore>(file));
    a->favourites().toggle("10.9.9.0/24");
    ASSERT_FALSE(b->favourites().contains("10.9.9.0/24")) << "B has not followed the file yet";

    b->favourites().toggle("10.9.9.0/24");
    EXPECT_TRUE(b->favourites().contains("10.9.9.0/24"));
    const std::vector<SavedRange> saved = {{"10.9.9.0/24", std::nullopt}};
    EXPECT_EQ(makeController(std::make_shared<JsonPreferencesStore>(file))->favourites().ranges(),
              saved);

    // Removed in A, still shown in B: B's click removes nothing more and shows it off.
    a->favourites().toggle("10.9.9.0/24");
    b->favourites().toggle("10.9.9.0/24");
    EXPECT_FALSE(b->favourites().contains("10.9.9.0/24"));
    EXPECT_TRUE(makeController(std::make_shared<JsonPreferencesStore>(file))
                    ->favourites()
                    .ranges()
                    .empty());
}

TEST_F(HostListTest, AHandEditOfThePreferencesIsKeptByTheNextChange) {
    const auto file = pathOf("preferences.json");
    auto window = makeController(std::make_shared<JsonPreferencesStore>(file));
    window->labels().set("Printer", hostAt("10.0.0.5"));
    window->favourites().toggle("10.0.0.0/24");

    // Edited by hand while the window runs: a label and a favourite added, the keys the
    // window wrote included.
    auto edited = nlohmann::json::parse(std::ifstream(file));
    edited[std::string(PersistedStore::labelsKey)]["10.0.0.9"] = "NAS";
    MemoryPreferencesStore encoded;
    PersistedStore::saveRanges(encoded, {{"10.0.0.0/24", std::nullopt}, {"10.2.0.0/16", "Lab"}});
    edited[std::string(PersistedStore::savedRangesKey)] =
        *encoded.value(PersistedStore::savedRangesKey);
    edited["quarrymap.handWritten"] = true;
    std::ofstream(file) << edited.dump(2);

    window->labels().set("Camera", hostAt("10.0.0.6"));
    window->favourites().toggle("10.3.0.0/16");

    const LabelTable labels = {
        {"10.0.0.5", "Printer"}, {"10.0.0.6", "Camera"}, {"10.0.0.9", "NAS"}};
    const std::vector<SavedRange> favourites = {
        {"10.0.0.0/24", std::nullopt}, {"10.3.0.0/16", std::nullopt}, {"10.2.0.0/16", "Lab"}};
    EXPECT_EQ(window->labels().table(), labels);
    EXPECT_EQ(window->favourites().ranges(), favourites);

    // The file is what writing the same content whole gives, byte for byte.
    const auto expected = pathOf("expected.json");
    {
        JsonPreferencesStore whole(expected);
        whole.setBoolean("quarrymap.handWritten", true);
        PersistedStore::saveLabels(whole, labels);
        PersistedStore::saveRanges(whole, favourites);
    }
    const auto text = [](const fs::path& path) {
        std::ostringstream out;
        out << std::ifstream(path).rdbuf();
        return out.str();
    };
    EXPECT_EQ(text(file), text(expected));
}

TEST_F(HostListTest, DefaultRangeComesFromTheDefaultInterfaceOnlyForAnEmptyField) {
    struct Case {
        const char* name;
        std::string range;
        bool imported;
        std::optional<std::string> subnet;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty field", "", false, "192.168.1.0/24", "192.168.1.0/24"},
        {"typed range kept", "10.0.0.0/24", false, "192.168.1.0/24", "10.0.0.0/24"},
        {"white space counts as typed", " ", false, "192.168.1.0/24", " "},
        {"imported list", "", true, "192.168.1.0/24", ""},
        {"no default interface", "", false, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        defaultSubnet = c.subnet;
        auto controller = makeController();
        controller->settings().setRangeInput(c.range);
        if (c.imported) {
            controller->settings().setImportedTargets(
                ImportedTargets{"list.txt", {"10.0.0.1"}, 0, std::nullopt});
        }
        controller->detectDefaultSubnetIfNeeded();
        EXPECT_EQ(controller->settings().rangeInput(), c.expected) << c.name;
    }
}

// --- Saved scans and comparison ------------------------------------------------------------

TEST_F(HostListTest, OpeningASavedScanDuringARunShowsExactlyTheDocument) {
    store->setValue(PersistedStore::labelsKey, nlohmann::json{{"aa:bb:cc:dd:ee:ff", "mine"}});
    auto& c = controller();
    c.settings().setRangeInput("10.9.0.1-10.9.0.4");
    c.start();
    scan.push(HostEvent{hostAt("10.9.0.1")});
    settle();
    c.hosts().setSelection({c.hosts().all()[0].id});
    c.settings().setImportedTargets(ImportedTargets{"list.txt", {"10.0.0.1"}, 0, std::nullopt});

    Host printer = hostAt("10.0.0.5");
    printer.mac = "aa:bb:cc:dd:ee:ff";
    printer.vendor = "Brother";
    printer.vendorStatus = VendorStatus::matched;
    const auto document =
        documentOf({printer, hostAt("10.0.0.6", Host::Status::dead)},
                   {{"aa:bb:cc:dd:ee:ff", "theirs"}, {"10.0.0.6", "new"}}, "10.0.0.0/28");
    c.applySnapshot(document, fs::path("/tmp/office.quarrydoc"));
    scan.push(HostEvent{hostAt("10.9.0.2")}); // the stopped run's late event
    settle();

    EXPECT_EQ(ipsOf(c.hosts().all()), Ips({"10.0.0.5", "10.0.0.6"}));
    EXPECT_EQ(c.hosts().all()[0].vendorStatus, VendorStatus::historical);
    EXPECT_NE(c.hosts().all()[0].id, printer.id);
    EXPECT_EQ(c.progress().state(), RunProgress::State::done(2, 2));
    EXPECT_TRUE(c.hosts().selection().empty());
    EXPECT_FALSE(c.settings().importedTargets());
    EXPECT_EQ(c.settings().rangeInput(), "10.0.0.0/28");
    EXPECT_EQ(c.snapshotURL(), fs::path("/tmp/office.quarrydoc"));
    EXPECT_FALSE(c.progress().lastDuration());
    EXPECT_EQ(c.labels().table(), (LabelTable{{"aa:bb:cc:dd:ee:ff", "mine"}, {"10.0.0.6", "new"}}));
    EXPECT_EQ(makeController()->labels().table(), c.labels().table())
        << "the merged labels are saved";

    c.applySnapshot(documentOf({}));
    EXPECT_TRUE(c.hosts().all().empty());
    EXPECT_EQ(c.progress().state(), RunProgress::State::done(0, 0));
    EXPECT_FALSE(c.snapshotURL());
}

TEST_F(HostListTest, ADamagedDocumentLeavesTheListAndLabelsAsTheyWere) {
    auto& c = showing(listFixture());
    c.labels().set("Kitchen", c.hosts().all()[0]);
    const auto hostsBefore = c.hosts().all();
    const auto labelsBefore = c.labels().table();
    const std::string good =
        SnapshotIO::encode(documentOf(listFixture(), {{"10.0.0.1", "theirs"}})).value();
    for (const auto& file : {write("cut.quarrydoc", good.substr(0, good.size() - 40)),
                             write("foreign.quarrydoc", R"({"hosts": "no"})")}) {
        const auto read = SavedScan::read(file);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().find(file.filename().string()), std::string::npos);
    }
    EXPECT_EQ(c.hosts().all(), hostsBefore);
    EXPECT_EQ(c.labels().table(), labelsBefore);
}

TEST_F(HostListTest, SavingAScanWritesEveryHostAndTheLabelsOfListedDevicesOnce) {
    Host first = hostAt("10.0.0.5");
    first.mac = "aa:bb:cc:dd:ee:ff";
    Host second = hostAt("10.0.0.7", Host::Status::dead);
    second.mac = "AA:BB:CC:DD:EE:FF";
    auto& c = showing({first, second});
    c.labels().set("Printer", c.hosts().all()[0]);
    c.labels().set("Elsewhere", hostAt("10.0.0.99"));
    c.settings().setRangeInput("10.0.0.0/24");
    const auto saved = c.makeSnapshot();
    EXPECT_EQ(saved.hosts.size(), 2u);
    EXPECT_EQ(saved.rangeInput, "10.0.0.0/24");
    EXPECT_EQ(saved.createdAt, clock->wallNow());
    EXPECT_EQ(saved.labels, (LabelTable{{"aa:bb:cc:dd:ee:ff", "Printer"}}));
}

TEST_F(HostListTest, TheComparisonFollowsRunsRemovalsAndReopenedScans) {
    Host printer = hostAt("10.0.0.5");
    printer.mac = "aa:bb:cc:dd:ee:ff";
    auto& c = showing({printer, hostAt("10.0.0.6")});
    c.comparison().setBaseline(documentOf({printer, hostAt("10.0.0.6")}));
    ASSERT_TRUE(c.comparison().diff());
    EXPECT_TRUE(c.comparison().diff()->changesByAnchor().empty());

    // A run: the diff goes at its start and comes back at its end.
    c.settings().setRangeInput("10.0.0.5-10.0.0.8");
    c.start();
    EXPECT_FALSE(c.comparison().diff());
    EXPECT_TRUE(c.comparison().baseline()) << "the baseline outlives the run";
    Host renamed = printer;
    renamed.hostname = "printer.lan";
    scan.push({HostEvent{renamed}, HostEvent{hostAt("10.0.0.8")}});
    scan.finish();
    settle();
    ASSERT_TRUE(c.comparison().diff());
    EXPECT_EQ(c.comparison().change(c.hosts().all()[0])->kind(), HostChange::Kind::modified);
    EXPECT_EQ(c.comparison().change(c.hosts().all()[1])->kind(), HostChange::Kind::newHost);
    EXPECT_EQ(c.comparison().diff()->missingCount(), 1) << "10.0.0.6 did not answer";

    c.deleteHosts({c.hosts().all()[0].id});
    EXPECT_EQ(c.comparison().diff()->missingCount(), 2) << "a removed host counts as missing";

    c.applySnapshot(documentOf({printer}));
    ASSERT_TRUE(c.comparison().diff());
    EXPECT_EQ(c.comparison().diff()->missingCount(), 1);

    c.comparison().clear();
    EXPECT_FALSE(c.comparison().diff());
    EXPECT_FALSE(c.comparison().baseline());
    EXPECT_FALSE(c.comparison().change(c.hosts().all()[0]));
}

TEST_F(HostListTest, AReopenedScanAddsBoundedLabelsAndWritesOnlyNewOnes) {
    // The user's preferences file, which a document's labels once grew past what reads back.
    const auto file = write("preferences.json", "");
    auto preferences = std::make_shared<JsonPreferencesStore>(file);
    preferences->setBoolean("quarrymap.sidebar", false);
    const auto inode = [&file] {
        struct stat info {};
        ::stat(file.c_str(), &info);
        return info.st_ino;
    };

    Host printer = hostAt("10.0.0.5");
    printer.mac = "aa:bb:cc:dd:ee:ff";
    const auto document = documentOf(
        {printer, hostAt("10.0.0.6")},
        {{"aa:bb:cc:dd:ee:ff", "Printer"}, {"10.0.0.6", std::string(17 * 1024 * 1024, 'x')}});
    const auto onFile = makeController(preferences);
    auto& c = *onFile;
    EXPECT_EQ(c.applySnapshot(document), 1) << "the 17 MiB label is counted, not taken";
    EXPECT_EQ(c.labels().table(), (LabelTable{{"aa:bb:cc:dd:ee:ff", "Printer"}}));
    EXPECT_LT(fs::file_size(file), 4096u);
    EXPECT_EQ(JsonPreferencesStore(file).boolean("quarrymap.sidebar"), false);
    EXPECT_EQ(JsonPreferencesStore(file).stringMap("quarrymap.labels"), c.labels().table());

    // Opened again: no label is new, and the file is left as it is.
    const auto written = inode();
    EXPECT_EQ(c.applySnapshot(document), 1);
    EXPECT_EQ(inode(), written);
}

// --- Target import -------------------------------------------------------------------------

TEST_F(HostListTest, ImportReplacesTheRangeUntilClearedAndAFailedOneChangesNothing) {
    auto& c = controller();
    c.settings().setRangeInput("10.0.0.0/24");
    c.progress().setLastError("Invalid range");
    const auto summary =
        c.loadImportedFile(write("three.txt", "10.0.0.1\n10.0.0.2\nbad entry\n10.0.0.3\n"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary, (ImportSummary{3, 1, std::nullopt}));
    ASSERT_TRUE(c.settings().importedTargets());
    EXPECT_EQ(c.settings().importedTargets()->targets, Ips({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_EQ(c.settings().rangeInput(), "10.0.0.0/24");
    EXPECT_FALSE(c.progress().lastError());

    c.progress().setLastError("kept");
    const auto previous = c.settings().importedTargets();
    for (const auto& [name, bytes, kind] :
         {std::tuple{"empty.txt", std::string(), TargetFileParser::ParseError::Kind::noTargets},
          {"comments.txt", "# only\nnope\n", TargetFileParser::ParseError::Kind::noTargets},
          {"latin1.txt", "10.0.0.9 caf\xe9\n", TargetFileParser::ParseError::Kind::unreadable}}) {
        const auto failed = c.loadImportedFile(write(name, bytes));
        ASSERT_FALSE(failed) << name;
        EXPECT_EQ(failed.error().kind(), kind) << name;
        EXPECT_EQ(c.settings().importedTargets(), previous) << name;
        EXPECT_EQ(c.progress().lastError(), "kept") << name;
    }

    c.applySnapshot(documentOf({}));
    EXPECT_FALSE(c.settings().importedTargets()) << "a reopened scan clears the imported list";
}

// --- Notifications and counts -----------------------------------------------------------------

TEST_F(HostListTest, ARunsEventsDrainedTogetherNotifyTheHostListOnce) {
    auto& c = controller();
    c.settings().setRangeInput("10.0.0.0/24");
    c.start();
    settle();
    QSignalSpy changed(&c.hosts(), &ScanHosts::hostsChanged);
    QSignalSpy appended(&c.hosts(), &ScanHosts::hostAppended);
    QSignalSpy updated(&c.hosts(), &ScanHosts::hostUpdated);
    scan.push({HostEvent{hostAt("10.0.0.1")}, HostEvent{hostAt("10.0.0.2")},
               HostEvent{hostAt("10.0.0.1", Host::Status::dead)},
               HostEvent{hostAt("10.0.0.3", Host::Status::dead)}});
    settle();
    EXPECT_EQ(appended.count(), 2) << "10.0.0.3 only did not answer: no row while hidden";
    EXPECT_EQ(updated.count(), 1);
    // Drained in one turn they notify once; a loaded machine can spend the turn's time budget
    // before the end, and each later turn may notify again, but never once per event.
    EXPECT_GE(changed.count(), 1);
    EXPECT_LT(changed.count(), 4) << "fewer notifications than events drained together";
    EXPECT_EQ(c.hosts().aliveCount(), 1);

    // Outside a batch each change still notifies at once.
    changed.clear();
    c.deleteHosts({c.hosts().all()[0].id});
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
} // namespace quarry
