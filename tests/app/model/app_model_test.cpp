#include "app/model/app_model.h"

#include "app/model/run/scan_controller.h"
#include "app/updater/kettle_updater.h"
#include "support/app_model_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

#include "core/model/json_preferences_store.h"
#include "core/model/persisted_store.h"
#include "host_fixtures.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

using namespace std::chrono_literals;
using testing::AppModelTest;

TEST_F(AppModelTest, PreferencesReadAtStartTakeOnlyValuesOfTheirType) {
    struct Case {
        const char* name;
        nlohmann::json stored;
        bool sidebar;
        bool inspector;
        ScanProfile profile;
        RescanInterval rescan;
        bool showDead;
    };
    const std::vector<Case> cases{
        {"nothing stored", nlohmann::json::object(), true, true, ScanProfile::standard,
         RescanInterval::off, false},
        {"every value stored",
         {{"quarrymap.sidebar", false},
          {"quarrymap.inspector", false},
          {"quarrymap.profile", "deep"},
          {"quarrymap.rescan", "m5"},
          {"quarrymap.showDead", true}},
         false,
         false,
         ScanProfile::deep,
         RescanInterval::m5,
         true},
        {"values of the wrong type",
         {{"quarrymap.sidebar", "false"},
          {"quarrymap.inspector", 0},
          {"quarrymap.profile", 2},
          {"quarrymap.rescan", true},
          {"quarrymap.showDead", "no"}},
         true,
         true,
         ScanProfile::standard,
         RescanInterval::off,
         false},
        {"showDead read as the store's Boolean reading",
         {{"quarrymap.sidebar", "NO"}, {"quarrymap.showDead", "YES"}},
         true,
         true,
         ScanProfile::standard,
         RescanInterval::off,
         true},
        {"unknown raw values",
         {{"quarrymap.profile", "Deep"}, {"quarrymap.rescan", "m2"}},
         true,
         true,
         ScanProfile::standard,
         RescanInterval::off,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stored = std::make_shared<MemoryPreferencesStore>(c.stored);
        AppModel model(stored, false, AppModel::headlessParts());
        EXPECT_EQ(model.presentation().showSidebar(), c.sidebar);
        EXPECT_EQ(model.presentation().showInspector(), c.inspector);
        // The scan's are the controller's; reading wrote nothing back.
        EXPECT_EQ(model.scan().settings().defaultProfile(), c.profile);
        EXPECT_EQ(model.scan().settings().profile(), c.profile);
        EXPECT_EQ(model.scan().settings().rescanInterval(), c.rescan);
        EXPECT_EQ(model.scan().list().showDeadHosts(), c.showDead);
        EXPECT_EQ(stored->value("quarrymap.sidebar"),
                  c.stored.contains("quarrymap.sidebar")
                      ? std::optional(c.stored["quarrymap.sidebar"])
                      : std::nullopt);
    }
}

TEST_F(AppModelTest, ShowDeadReadsStoredValuesAsTheUpdateCheckDoes) {
    const std::vector<nlohmann::json> values{"true", "YES", 1, true, 0, "no", false, "maybe"};
    for (const auto& stored : values) {
        auto preferences = std::make_shared<MemoryPreferencesStore>(nlohmann::json{
            {"quarrymap.showDead", stored}, {std::string(KettleUpdater::autoCheckKey), stored}});
        AppModel model(preferences, false, AppModel::headlessParts());
        EXPECT_EQ(model.scan().list().showDeadHosts(), model.updater().autoCheckOnLaunch())
            << stored.dump();
    }
}

TEST_F(AppModelTest, EveryAssignmentWritesItsPreferenceAlsoWhenUnchanged) {
    auto& m = model();
    m.presentation().setShowSidebar(true);
    m.presentation().setShowInspector(true);
    m.scan().settings().chooseProfile(ScanProfile::standard);
    m.scan().settings().chooseRescanInterval(RescanInterval::off);
    m.scan().list().chooseShowDeadHosts(false);
    EXPECT_EQ(store->boolean("quarrymap.sidebar"), true);
    EXPECT_EQ(store->boolean("quarrymap.inspector"), true);
    EXPECT_EQ(store->string("quarrymap.profile"), "standard");
    EXPECT_EQ(store->string("quarrymap.rescan"), "off");
    EXPECT_EQ(store->boolean("quarrymap.showDead"), false);

    m.presentation().toggleInspector();
    EXPECT_FALSE(m.presentation().showInspector());
    EXPECT_EQ(store->boolean("quarrymap.inspector"), false);
}

TEST_F(AppModelTest, PreferenceFailuresAreAlertsOneAtATimeInTheCurrentLanguage) {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("preferences.json").toStdString();
    std::ofstream(file) << "[\"not\", \"an object\"]";
    auto preferences = std::make_shared<JsonPreferencesStore>(file);
    AppModel m(preferences, false, AppModel::headlessParts());
    // A launch that opens a file can raise its own alert before the event loop runs.
    m.presentation().showAlert("Could not open file", "scan.quarrydoc");
    settle();
    ASSERT_TRUE(m.presentation().alert());
    EXPECT_EQ(m.presentation().alert()->title, "Could not open file")
        << "the notice waits its turn";

    m.presentation().setAlert(std::nullopt);
    ASSERT_TRUE(m.presentation().alert());
    EXPECT_EQ(m.presentation().alert()->title, "Preferences could not be read");
    EXPECT_NE(m.presentation().alert()->message.find(file.string()), std::string::npos);
    m.presentation().setAlert(std::nullopt);

    // Saving a change sets the damaged file aside: said once, in French now, with the copy.
    LanguageGuard french{AppLanguage::fr};
    m.presentation().setShowSidebar(false);
    m.presentation().setShowInspector(false);
    settle();
    ASSERT_TRUE(m.presentation().alert());
    EXPECT_EQ(m.presentation().alert()->title, "Préférences remplacées");
    EXPECT_NE(m.presentation().alert()->message.find(file.string() + ".unreadable"),
              std::string::npos);
    m.presentation().setAlert(std::nullopt);
    settle();
    EXPECT_FALSE(m.presentation().alert());
    EXPECT_EQ(JsonPreferencesStore(file).boolean("quarrymap.inspector"), false);
}

// The automatic rescan starts the controller directly, so it keeps the run's profile too;
// only the user's next start takes the new one.
TEST_F(AppModelTest, ProfileChangedDuringAScanWaitsForTheNextStart) {
    model().scan().settings().chooseRescanInterval(RescanInterval::m1);
    startRun();
    ASSERT_TRUE(controller().progress().state().isScanning());
    model().scan().settings().chooseProfile(ScanProfile::deep);
    EXPECT_EQ(store->string("quarrymap.profile"), "deep");
    EXPECT_EQ(model().scan().settings().defaultProfile(), ScanProfile::deep);
    EXPECT_EQ(controller().settings().profile(), ScanProfile::standard);

    endRun();
    timers->advance(std::chrono::minutes(1));
    settle();
    endRun();
    model().startScan();
    settle();
    ASSERT_EQ(scan.calls().size(), 3u);
    EXPECT_EQ(scan.calls()[0].profile, ScanProfile::standard);
    EXPECT_EQ(scan.calls()[1].profile, ScanProfile::standard);
    EXPECT_EQ(scan.calls()[2].profile, ScanProfile::deep);
}

TEST_F(AppModelTest, WithServicesOffNothingStarts) {
    auto& m = model();
    EXPECT_FALSE(m.mdns().isBrowsing());
    EXPECT_EQ(bonjourBackendsMade, 0);
    EXPECT_EQ(defaultSubnetReads, 0);
    EXPECT_EQ(controller().settings().rangeInput(), "");
    EXPECT_EQ(m.updater().state().kind(), UpdaterState::Kind::idle) << "no update check";
    EXPECT_FALSE(m.monitor().trackedIP());
}

TEST_F(AppModelTest, UpdaterKnowsTheReleaseAndTheStore) {
    auto& updater = model().updater();
    EXPECT_EQ(updater.repo(), "tallowfen/Quarrymap");
    EXPECT_EQ(updater.bundleID(), "net.tallowfen.quarrymap");
}

// The window's model over the user's file, as at every start: labels nested a million levels
// deep once crashed it while they were copied out of the store.
TEST(AppModelStart, StartsOverAPreferencesFileWithDeeplyNestedLabels) {
    QTemporaryDir dir;
    const std::filesystem::path file =
        std::filesystem::path(dir.path().toStdString()) / "preferences.json";
    std::ofstream(file) << R"({"quarrymap.labels":)" << std::string(1'000'000, '[')
                        << std::string(1'000'000, ']') << R"(,"quarrymap.sidebar":false})";
    const auto store = std::make_shared<JsonPreferencesStore>(file);
    {
        AppModel model(store, false, AppModel::headlessParts());
        EXPECT_TRUE(model.scan().labels().table().empty());
        EXPECT_TRUE(model.presentation().showSidebar()) << "the whole file is refused";
        model.presentation().setShowInspector(false);
    }
    EXPECT_EQ(JsonPreferencesStore(file).boolean("quarrymap.inspector"), false);
}

// Another program holds the preferences' lock (stopped, say): a label and a star show at once,
// the status line says that the preferences wait, and both land once the lock is free.
TEST(AppModelPreferences, ChangesWaitingForTheLockShowAtOnceAndTheLineSaysSo) {
    LanguageGuard english{AppLanguage::en};
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("preferences.json").toStdString();
    auto store = std::make_shared<JsonPreferencesStore>(file);
    store->writeInBackground(10ms);
    AppModel m(store, false, AppModel::headlessParts());
    const int held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const Host printer = test::hostAt("10.0.0.5");
    m.setLabel("Printer", printer);
    m.scan().favourites().toggle("10.0.0.0/24");
    EXPECT_EQ(m.scan().labels().label(printer), "Printer");
    EXPECT_TRUE(m.scan().favourites().contains("10.0.0.0/24"));
    const std::string waiting = "Preferences not saved yet: another program holds their lock.";
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.status().statusMessage() == waiting; }, 60'000));
    EXPECT_FALSE(std::filesystem::exists(file));

    ::close(held);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.status().statusMessage() != waiting; }, 60'000));
    ASSERT_TRUE(store->flush(1min));
    const JsonPreferencesStore written(file);
    EXPECT_EQ(PersistedStore::loadLabels(written), (LabelTable{{"10.0.0.5", "Printer"}}));
    EXPECT_EQ(PersistedStore::loadRanges(written),
              (std::vector<SavedRange>{{"10.0.0.0/24", std::nullopt}}));
    EXPECT_EQ(m.scan().labels().label(printer), "Printer");
}

// What another window, the command line or an editor writes to the preferences reaches a
// running window's labels and favourites, also when the folder did not exist at its start.
TEST(AppModelPreferences, AWindowFollowsLabelsAndFavouritesWrittenElsewhere) {
    QTemporaryDir folder;
    const std::filesystem::path file =
        std::filesystem::path(folder.path().toStdString()) / "quarrymap" / "preferences.json";
    AppModel window(std::make_shared<JsonPreferencesStore>(file), false, AppModel::headlessParts());
    QSignalSpy labelsChanged(&window.scan().labels(), &DeviceLabels::changed);
    QSignalSpy favouritesChanged(&window.scan().favourites(), &FavouriteList::changed);

    AppModel other(std::make_shared<JsonPreferencesStore>(file), false, AppModel::headlessParts());
    other.scan().favourites().toggle("10.9.9.0/24");
    other.setLabel("Printer", test::hostAt("10.0.0.5"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window.scan().favourites().contains("10.9.9.0/24") &&
               window.scan().labels().table() == LabelTable{{"10.0.0.5", "Printer"}};
    }));
    EXPECT_GE(favouritesChanged.count(), 1);
    EXPECT_GE(labelsChanged.count(), 1);

    // Then a hand edit in place, which renames nothing.
    auto edited = nlohmann::json::parse(std::ifstream(file));
    edited[std::string(PersistedStore::labelsKey)]["10.0.0.9"] = "NAS";
    edited.erase(std::string(PersistedStore::savedRangesKey));
    std::ofstream(file) << edited.dump(2);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window.scan().favourites().ranges().empty() &&
               window.scan().labels().table() ==
                   LabelTable{{"10.0.0.5", "Printer"}, {"10.0.0.9", "NAS"}};
    }));
}

// Two windows whose preferences are written on their workers: every change shows at once in its
// window, lands in the file with the other's, and reaches the other window.
TEST(AppModelPreferences, TwoWindowsWritingInTheBackgroundKeepEachOthersEntries) {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("preferences.json").toStdString();
    const auto background = [&file] {
        auto made = std::make_shared<JsonPreferencesStore>(file);
        made->writeInBackground();
        return made;
    };
    const auto firstStore = background();
    const auto secondStore = background();
    AppModel first(firstStore, false, AppModel::headlessParts());
    AppModel second(secondStore, false, AppModel::headlessParts());
    for (int i = 1; i <= 20; ++i) {
        const std::string ip = "10.0.0." + std::to_string(i);
        first.setLabel("First " + std::to_string(i), test::hostAt(ip));
        second.setLabel("Second " + std::to_string(i), test::hostAt("10.1.0." + std::to_string(i)));
        ASSERT_EQ(first.scan().labels().table().at(ip), "First " + std::to_string(i));
    }
    first.scan().favourites().toggle("10.0.0.0/24");
    second.scan().favourites().toggle("10.1.0.0/24");
    EXPECT_TRUE(first.scan().favourites().contains("10.0.0.0/24"));
    ASSERT_TRUE(firstStore->flush(std::chrono::minutes(1)));
    ASSERT_TRUE(secondStore->flush(std::chrono::minutes(1)));

    AppModel reopened(std::make_shared<JsonPreferencesStore>(file), false,
                      AppModel::headlessParts());
    const auto& labels = reopened.scan().labels().table();
    const auto& ranges = reopened.scan().favourites().ranges();
    EXPECT_EQ(labels.size(), 40u);
    EXPECT_EQ(ranges.size(), 2u);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return first.scan().labels().table() == labels &&
                   second.scan().labels().table() == labels &&
                   first.scan().favourites().ranges() == ranges &&
                   second.scan().favourites().ranges() == ranges;
        },
        60'000));
}

TEST(AppModelBuildNumber, ReadsSignedDecimalWholeNumbersWithin64Bits) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::int64_t> build;
    };
    const std::vector<Case> cases{
        {"42", 42},
        {"+42", 42},
        {"-3", -3},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"4b", std::nullopt},
        {"+-4", std::nullopt},
        {"+", std::nullopt},
        {" 42", std::nullopt},
        {"42 ", std::nullopt},
        {"4.2", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppModel::buildNumber(c.text), c.build) << c.text.value_or("(none)");
    }
}

TEST_F(AppModelTest, InspectedHostIsTheOneSelectedHostWhileItExists) {
    startRun();
    feed({HostEvent{aliveHost("10.0.0.1")}, HostEvent{aliveHost("10.0.0.2")}});
    const auto a = controller().hosts().all()[0].id;
    const auto b = controller().hosts().all()[1].id;

    EXPECT_FALSE(model().inspectedHost());
    controller().hosts().setSelection({a, b});
    EXPECT_FALSE(model().inspectedHost());
    controller().hosts().setSelection({b});
    ASSERT_TRUE(model().inspectedHost());
    EXPECT_EQ(model().inspectedHost()->ip, "10.0.0.2");
    // The host in the list itself, not a copy: a saved scan's host may hold megabytes of text.
    const auto inspected = model().inspectedHost();
    EXPECT_EQ(&*inspected, controller().hosts().find(b));
    controller().hosts().setSelection({Uuid::random()});
    EXPECT_FALSE(model().inspectedHost());
}

TEST_F(AppModelTest, PresentationFlagsNotifyOnlyOnChange) {
    auto& m = model();
    QSignalSpy spy(&m.presentation(), &WindowPresentation::presentationChanged);
    m.presentation().setPresented(Presentation::exportSheet, true);
    m.presentation().setPresented(Presentation::exportSheet, true);
    EXPECT_TRUE(m.presentation().isPresented(Presentation::exportSheet));
    EXPECT_FALSE(m.presentation().isPresented(Presentation::portScan));
    m.presentation().setPresented(Presentation::exportSheet, false);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(AppModelTest, LanguageChangeIsStoredAndRedrawsTheStatusLine) {
    auto& m = model();
    QSignalSpy spy(&m.status(), &StatusLine::statusMessageChanged);
    EXPECT_EQ(m.status().statusMessage(), "Choose a network to explore");
    m.setLanguage(AppLanguage::fr);
    EXPECT_EQ(store->string(Localization::defaultsKey), "fr");
    EXPECT_EQ(m.status().statusMessage(), "Choisissez un réseau à explorer");
    EXPECT_GE(spy.count(), 1);
}

} // namespace
} // namespace quarry
