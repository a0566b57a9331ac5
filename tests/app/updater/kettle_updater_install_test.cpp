#include "app/updater/kettle_updater.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "../cli/language_guard.h"
#include "app/updater/bundle_signature.h"
#include "core/model/memory_preferences_store.h"
#include "fake_data_fetcher.h"
#include "fake_platform.h"
#include "fake_release.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;
using Kind = UpdaterState::Kind;
using test::ZipEntry;

const std::map<std::string, std::string> kNewFiles{{"bin/quarrymap", "#!/bin/sh\necho new\n"},
                                                   {"bundle.json", R"({"v":"2.0"})"}};

// An installed bundle, a trusted key, and archives of a newer release built and signed here.
class KettleUpdaterInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path().toStdString();
        installed = root / "opt" / "Quarrymap.app";
        test::writeFiles(installed, {{"bin/quarrymap", "#!/bin/sh\necho old\n"},
                                     {"bundle.json", R"({"v":"1.0"})"}});
        fs::create_directories(root / "tmp");
        before = test::treeDigest(root / "opt");

        updater = std::make_unique<KettleUpdater>(
            "tallowfen/Quarrymap", "net.tallowfen.quarrymap", "1.0", std::nullopt,
            std::make_shared<MemoryPreferencesStore>(), fetcher);
        updater->setPlatform(
            test::fakePlatform(installed, root / "tmp", key, spawned, terminations));
        QObject::connect(updater.get(), &KettleUpdater::stateChanged,
                         [this] { states.push_back(updater->state()); });
    }

    // A signed bundle with `files` at `prefix` inside an archive.
    std::string signedArchive(const std::string& prefix,
                              const std::map<std::string, std::string>& files = kNewFiles,
                              const std::string& signingKey = {}) {
        const fs::path staging = root / "staging";
        fs::remove_all(staging);
        test::writeFiles(staging, files);
        EXPECT_FALSE(bundle_signature::sign(staging, signingKey.empty() ? key : signingKey));
        return test::makeZip(test::entriesOf(staging, prefix));
    }

    ReleaseInfo release(std::optional<std::string> sha256 = std::nullopt) {
        ReleaseInfo info;
        info.version = "2.0";
        info.downloadURL = QUrl("https://x.test/Quarrymap.zip");
        info.sha256 = std::move(sha256);
        return info;
    }

    // Runs until the installation hands over or fails.
    void install(const ReleaseInfo& info) {
        states.clear();
        updater->downloadAndInstall(info);
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                return terminations > 0 ||
                       (!states.empty() && states.back().kind() == Kind::failed);
            },
            10000))
            << "the installation neither handed over nor failed";
    }

    bool temporaryFolderLeft() const { return !fs::is_empty(root / "tmp"); }

    QTemporaryDir dir;
    fs::path root;
    fs::path installed;
    std::map<std::string, std::string> before;
    std::string key = test::generateKeyPem();
    std::shared_ptr<test::FakeDataFetcher> fetcher = std::make_shared<test::FakeDataFetcher>();
    std::unique_ptr<KettleUpdater> updater;
    std::vector<UpdaterState> states;
    std::vector<relaunch_helper::Request> spawned;
    int terminations = 0;
};

TEST_F(KettleUpdaterInstallTest, AGoodUpdateHandsOverToTheScript) {
    const std::string archive = signedArchive("Quarrymap.app/");
    const std::string digest =
        QString::fromStdString(bundle_signature::sha256Hex(archive)).toUpper().toStdString();
    fetcher->answerHttp(200, archive);
    install(release(" " + digest + "\n"));

    ASSERT_EQ(spawned.size(), 1u) << updater->state().text();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(states, (std::vector<UpdaterState>{
                          UpdaterState::downloading(0.1), UpdaterState::downloading(0.85),
                          UpdaterState::downloading(1.0), UpdaterState::installing()}));
    const auto& request = spawned[0];
    EXPECT_EQ(request.dest, installed.string());
    EXPECT_EQ(fs::path(request.newApp).filename(), "Quarrymap.app");
    EXPECT_EQ(fs::path(request.newApp).parent_path().parent_path(), fs::path(request.tempDir));
    EXPECT_EQ(test::treeDigest(request.newApp).at("bin/quarrymap"),
              bundle_signature::sha256Hex(kNewFiles.at("bin/quarrymap")));
    EXPECT_EQ(fetcher->calls[0].request.schemes, std::vector<std::string>{"https"});
    EXPECT_EQ(fetcher->calls[0].request.timeout, std::chrono::seconds(120));
    EXPECT_EQ(test::treeDigest(root / "opt"), before); // the script does the replacing

    // Once an installation runs, a second request is ignored.
    updater->downloadAndInstall(release());
    QCoreApplication::processEvents();
    EXPECT_EQ(fetcher->calls.size(), 1u);
}

TEST_F(KettleUpdaterInstallTest, BundleOneLevelDownIsFound) {
    fetcher->answerHttp(200, signedArchive("release/Quarrymap.app/"));
    install(release());
    EXPECT_EQ(spawned.size(), 1u) << updater->state().text();
}

TEST_F(KettleUpdaterInstallTest, RefusalsLeaveTheInstallUntouchedAndNoTemporaryFolder) {
    const LanguageGuard english(AppLanguage::en);
    const std::string otherKey = test::generateKeyPem();
    const std::string otherTeam =
        bundle_signature::fingerprint(*bundle_signature::publicKeyOfPrivateKey(otherKey));
    const std::string ourTeam =
        bundle_signature::fingerprint(*bundle_signature::publicKeyOfPrivateKey(key));
    auto unlisted = test::entriesOf((signedArchive("Q.app/"), root / "staging"), "Q.app/");
    unlisted.push_back({"Q.app/bin/extra", "x"});
    auto tampered = test::entriesOf(root / "staging", "Q.app/");
    for (auto& entry : tampered) {
        if (entry.path == "Q.app/bin/quarrymap") {
            entry.data = "#!/bin/sh\nevil\n";
        }
    }
    struct Case {
        const char* name;
        FetchResult answer;
        std::optional<std::string> sha256;
        std::string message; // a prefix of the failed text
        bool withoutKey = false;
    };
    const Case cases[] = {
        {"404", FetchResponse{"", 404}, std::nullopt, "Invalid server response (HTTP 404)."},
        {"time-out", unexpected(UpdaterError::system("Timeout was reached")), std::nullopt,
         "Timeout was reached"},
        {"digest mismatch", FetchResponse{signedArchive("Q.app/"), 200}, std::string(64, 'A'),
         "SHA-256 checksum mismatch (expected: AAAAAAAAAAAA…, got: "},
        {"not an archive", FetchResponse{"<html>", 200}, std::nullopt,
         "Archive extraction failed: "},
        {"traversal",
         FetchResponse{test::makeZip({{"../../opt/Quarrymap.app/bin/quarrymap", "x"}}), 200},
         std::nullopt, "Archive extraction failed: unsafe path"},
        {"two levels down", FetchResponse{signedArchive("a/b/Q.app/"), 200}, std::nullopt,
         "No application (.app) bundle found in archive."},
        {"hidden bundle", FetchResponse{signedArchive(".Q.app/"), 200}, std::nullopt,
         "No application (.app) bundle found in archive."},
        {"unlisted file", FetchResponse{test::makeZip(unlisted), 200}, std::nullopt,
         "Invalid code signature: file not in the signature: bin/extra"},
        {"tampered file", FetchResponse{test::makeZip(tampered), 200}, std::nullopt,
         "Invalid code signature: modified file: bin/quarrymap"},
        {"unsigned", FetchResponse{test::makeZip({{"Q.app/bin/quarrymap", "x"}}), 200},
         std::nullopt, "Invalid code signature: signature.json is missing"},
        {"another key", FetchResponse{signedArchive("Q.app/", kNewFiles, otherKey), 200},
         std::nullopt,
         "Team identifier mismatch (expected: " + ourTeam + ", got: " + otherTeam + ")."},
        {"a build without a key", FetchResponse{signedArchive("Q.app/"), 200}, std::nullopt,
         "Team identifier mismatch (expected: none, got: " + ourTeam + ").", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withoutKey) {
            updater->setPlatform(
                test::fakePlatform(installed, root / "tmp", {}, spawned, terminations));
        }
        fetcher->answer(c.answer);
        install(release(c.sha256));
        EXPECT_EQ(updater->state().kind(), Kind::failed);
        EXPECT_EQ(updater->state().text().substr(0, c.message.size()), c.message)
            << updater->state().text();
        EXPECT_TRUE(spawned.empty());
        EXPECT_EQ(terminations, 0);
        EXPECT_FALSE(temporaryFolderLeft());
        EXPECT_EQ(test::treeDigest(root / "opt"), before);
    }
}

} // namespace
} // namespace quarry
