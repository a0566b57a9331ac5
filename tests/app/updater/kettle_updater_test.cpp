#include "app/updater/kettle_updater.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/model/memory_preferences_store.h"
#include "fake_data_fetcher.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

using namespace std::chrono_literals;
using Kind = UpdaterState::Kind;

const char* kManifest = R"({"version":"2.0","url":"https://x.test/q.zip"})";
const char* kSameVersion = R"({"version":"1.0","url":"https://x.test/q.zip"})";
const char* kSameFeed =
    R"({"tag_name":"1.0","assets":[{"name":"q.zip","browser_download_url":"https://x.test/q.zip"}]})";
const char* kFeed =
    R"({"tag_name":"v2.0","assets":[{"name":"q.zip","browser_download_url":"https://x.test/q.zip"}]})";

class KettleUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { makeUpdater(); }

    void makeUpdater() {
        updater = std::make_unique<KettleUpdater>("tallowfen/Quarrymap", "net.tallowfen.quarrymap",
                                                  "1.0", std::nullopt, defaults, fetcher,
                                                  [this] { return now; });
        auto platform = KettleUpdater::defaultPlatform();
        platform.environment = [this] { return environment; };
        platform.infoDictionary = [this] { return info; };
        updater->setPlatform(platform);
        QObject::connect(updater.get(), &KettleUpdater::stateChanged,
                         [this] { states.push_back(updater->state().kind()); });
    }

    // Lets queued check starts and fetch outcomes run.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    std::shared_ptr<MemoryPreferencesStore> defaults = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<test::FakeDataFetcher> fetcher = std::make_shared<test::FakeDataFetcher>();
    std::chrono::system_clock::time_point now{std::chrono::seconds(1'000'000)};
    Environment environment;
    std::optional<nlohmann::json> info;
    std::unique_ptr<KettleUpdater> updater;
    std::vector<Kind> states;
};

TEST_F(KettleUpdaterTest, AutoCheckReadsAnyStoredValueAndAlwaysWrites) {
    EXPECT_TRUE(updater->autoCheckOnLaunch());
    EXPECT_FALSE(defaults->contains(KettleUpdater::autoCheckKey)); // creation writes nothing
    defaults->setBoolean(KettleUpdater::autoCheckKey, false);
    makeUpdater();
    EXPECT_FALSE(updater->autoCheckOnLaunch());

    QSignalSpy changed(updater.get(), &KettleUpdater::autoCheckOnLaunchChanged);
    defaults->remove(KettleUpdater::autoCheckKey);
    updater->setAutoCheckOnLaunch(false);
    EXPECT_EQ(defaults->boolean(KettleUpdater::autoCheckKey), false); // written although equal
    updater->setAutoCheckOnLaunch(true);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(KettleUpdaterTest, LaunchCheckGating) {
    struct Case {
        const char* name;
        bool autoCheck;
        std::optional<double> stored;
        Environment environment;
        std::vector<std::string> arguments;
        bool checks;
    };
    const double t = 1'000'000;
    const Case cases[] = {
        {"first launch", true, std::nullopt, {}, {"quarrymap"}, true},
        {"a day later", true, t - 86'400, {}, {"quarrymap"}, true},
        {"less than a day", true, t - 86'399, {}, {"quarrymap"}, false},
        {"clock set back", true, t + 10, {}, {"quarrymap"}, false},
        {"turned off", false, std::nullopt, {}, {"quarrymap"}, false},
        {"--scan after the path", true, std::nullopt, {}, {"quarrymap", "--scan"}, false},
        {"--scan as the path", true, std::nullopt, {}, {"--scan"}, true},
        {"-v", true, std::nullopt, {}, {"quarrymap", "-v"}, false},
        {"XCTestBundlePath", true, std::nullopt, {{"XCTestBundlePath", ""}}, {"q"}, false},
        {"our own variable",
         true,
         std::nullopt,
         {{"QUARRYMAP_NO_UPDATE_CHECK", "1"}},
         {"q"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults = std::make_shared<MemoryPreferencesStore>();
        fetcher = std::make_shared<test::FakeDataFetcher>();
        if (c.stored) {
            defaults->setNumber(KettleUpdater::lastCheckKey, *c.stored);
        }
        makeUpdater();
        updater->setAutoCheckOnLaunch(c.autoCheck);
        fetcher->answerHttp(200, kFeed);
        updater->checkOnLaunchIfNeeded(now, c.environment, c.arguments);
        settle();
        EXPECT_EQ(fetcher->calls.size(), c.checks ? 1u : 0u);
        EXPECT_EQ(defaults->number(KettleUpdater::lastCheckKey),
                  c.checks ? std::optional<double>(t) : c.stored);
    }
}

TEST_F(KettleUpdaterTest, CustomURLCandidatesInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> variable;
        std::optional<std::string> stored;
        std::optional<nlohmann::json> info;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"variable first", "https://a.test/m.json", "https://b.test/m.json", std::nullopt,
         "https://a.test/m.json"},
        {"blank variable, then preference", "   ", "https://b.test/m.json", std::nullopt,
         "https://b.test/m.json"},
        {"ftp, then information key", "ftp://a.test/m", "@placeholder",
         nlohmann::json{{"KettleUpdateURL", " http://c.test/m.json\n"}}, "http://c.test/m.json"},
        {"information key must be text", std::nullopt, std::nullopt,
         nlohmann::json{{"KettleUpdateURL", 5}}, std::nullopt},
        {"upper-case scheme", "HTTPS://a.test/m.json", std::nullopt, std::nullopt,
         "https://a.test/m.json"},
        {"file", "file:///tmp/m.json", std::nullopt, std::nullopt, "file:///tmp/m.json"},
        {"no scheme", "/tmp/m.json", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferencesStore store;
        Environment env;
        if (c.variable) {
            env["KETTLE_UPDATE_URL"] = *c.variable;
        }
        if (c.stored) {
            store.setString(KettleUpdater::updateURLKey, *c.stored);
        }
        const auto url = KettleUpdater::customUpdateURL(env, store, c.info);
        ASSERT_EQ(url.has_value(), c.expected.has_value());
        if (url) {
            EXPECT_EQ(url->toString().toLower().toStdString(), *c.expected);
        }
    }
}

TEST_F(KettleUpdaterTest, FeedRequestAndManifestRequest) {
    fetcher->answerHttp(200, kFeed);
    updater->checkForUpdates(false);
    settle();
    ASSERT_EQ(fetcher->calls.size(), 1u);
    const auto& feed = fetcher->calls[0].request;
    EXPECT_EQ(feed.url.toString().toStdString(),
              "https://api.github.com/repos/tallowfen/Quarrymap/releases/latest");
    EXPECT_EQ(feed.timeout, 15s);
    EXPECT_EQ(feed.schemes, std::vector<std::string>{"https"});
    const std::vector<std::pair<std::string, std::string>> feedHeaders{
        {"Accept", "application/vnd.github+json"}, {"User-Agent", "Quarrymap/1.0"}};
    EXPECT_EQ(feed.headers, feedHeaders);
    EXPECT_EQ(states, (std::vector<Kind>{Kind::checking, Kind::updateAvailable}));
    EXPECT_EQ(updater->state().release()->version, "2.0");

    environment["KETTLE_UPDATE_URL"] = "file:///srv/manifest.json";
    fetcher->answer(FetchResponse{kManifest, std::nullopt}); // a file: no status to test
    updater->checkForUpdates(false);
    settle();
    const auto& manifest = fetcher->calls.at(1).request;
    EXPECT_EQ(manifest.schemes, std::vector<std::string>{"file"});
    EXPECT_EQ(manifest.headers,
              (std::vector<std::pair<std::string, std::string>>{{"User-Agent", "Quarrymap/1.0"}}));
    EXPECT_EQ(updater->state().kind(), Kind::updateAvailable);
}

TEST_F(KettleUpdaterTest, OutcomesOfManualAndSilentChecks) {
    const LanguageGuard english(AppLanguage::en);
    environment["KETTLE_UPDATE_URL"] = "https://x.test/m.json";
    struct Case {
        const char* name;
        bool silent;
        UpdaterState before;
        FetchResult answer;
        std::vector<Kind> expected;
        std::string message = "";
    };
    const Case cases[] = {
        {"silent success never shows checking",
         true,
         UpdaterState::idle(),
         FetchResponse{kSameVersion, 200},
         {Kind::upToDate}},
        {"manual 404",
         false,
         UpdaterState::idle(),
         FetchResponse{"", 404},
         {Kind::checking, Kind::failed},
         "Invalid server response (HTTP 404)."},
        {"manual garbage",
         false,
         UpdaterState::idle(),
         FetchResponse{"<html>", 200},
         {Kind::checking, Kind::failed},
         "Invalid update manifest format."},
        {"manual network failure",
         false,
         UpdaterState::idle(),
         unexpected(UpdaterError::system("Could not resolve host")),
         {Kind::checking, Kind::failed},
         "Could not resolve host"},
        {"silent failure while checking",
         true,
         UpdaterState::checking(),
         FetchResponse{"", 500},
         {Kind::idle}},
        {"silent failure keeps upToDate",
         true,
         UpdaterState::upToDate("1.0"),
         FetchResponse{"", 500},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before.kind() == Kind::checking) {
            fetcher->hold(); // a manual check that never ends
            updater->checkForUpdates(false);
            settle();
        } else if (c.before.kind() == Kind::upToDate) {
            fetcher->answerHttp(200, kSameVersion);
            updater->checkForUpdates(true);
            settle();
        }
        states.clear();
        fetcher->answer(c.answer);
        updater->checkForUpdates(c.silent);
        settle();
        EXPECT_EQ(states, c.expected);
        if (!c.message.empty()) {
            EXPECT_EQ(updater->state().text(), c.message);
        }
        EXPECT_GT(defaults->number(KettleUpdater::lastCheckKey).value_or(0), 0);
    }
}

TEST_F(KettleUpdaterTest, ALaterCheckCancelsTheFirst) {
    fetcher->hold();
    updater->checkForUpdates(false);
    settle();
    ASSERT_EQ(fetcher->calls.size(), 1u);
    fetcher->hold();
    updater->checkForUpdates(false);
    settle();
    ASSERT_EQ(fetcher->calls.size(), 2u);
    EXPECT_TRUE(fetcher->calls[0].cancelled->load());

    fetcher->release(1, FetchResponse{kSameFeed, 200});
    fetcher->release(0, FetchResponse{kFeed, 200}); // late: dropped
    settle();
    EXPECT_EQ(states, (std::vector<Kind>{Kind::checking, Kind::checking, Kind::upToDate}));
    EXPECT_EQ(updater->state(), UpdaterState::upToDate("1.0"));
}

TEST_F(KettleUpdaterTest, FailedTextKeepsTheLanguageOfItsMoment) {
    auto french = std::make_unique<LanguageGuard>(AppLanguage::fr);
    fetcher->answerHttp(503, "");
    updater->checkForUpdates(false);
    settle();
    french.reset();
    const LanguageGuard english(AppLanguage::en);
    EXPECT_EQ(updater->state(), UpdaterState::failed("Réponse serveur invalide (HTTP 503)."));
    EXPECT_EQ(UpdaterError::checksumMismatch("ABCDEF0123456789", "abc").description(),
              "SHA-256 checksum mismatch (expected: ABCDEF012345…, got: abc…).");
}

TEST_F(KettleUpdaterTest, AnOutcomeAfterTheUpdaterIsGoneIsDropped) {
    fetcher->hold();
    updater->checkForUpdates(false);
    settle();
    updater.reset();
    fetcher->release(0, FetchResponse{kFeed, 200});
    settle(); // nothing to crash on
    SUCCEED();
}

} // namespace
} // namespace quarry
