#include "app/updater/kettle_updater.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "app/updater/bundle_signature.h"
#include "app/updater/bundle_swap.h"
#include "app/updater/install_folder.h"
#include "core/model/memory_preferences_store.h"
#include "core/text/count_text.h"
#include "core/text/visible_text.h"
#include "fake_data_fetcher.h"
#include "fake_platform.h"
#include "fake_release.h"
#include "fake_unprivileged_user.h"
#include "support/english_words.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;
using Kind = UpdaterState::Kind;
using test::ZipEntry;

// bundle.json of a release: identifier, version and build as the signer wrote them.
std::string info(const std::string& identifier, const std::string& version,
                 const std::string& build = {}) {
    nlohmann::json json{{"CFBundleIdentifier", identifier},
                        {"CFBundleShortVersionString", version}};
    if (!build.empty()) {
        json["CFBundleVersion"] = build;
    }
    return json.dump();
}

const std::map<std::string, std::string> kNewFiles{
    {"bin/quarrymap", "#!/bin/sh\necho new\n"},
    {"bundle.json", info("net.tallowfen.quarrymap", "2.0", "42")}};

std::map<std::string, std::string> filesSaying(const std::string& bundleInfo) {
    auto files = kNewFiles;
    files["bundle.json"] = bundleInfo;
    return files;
}

// An installed bundle, a trusted key, and archives of a newer release built and signed here.
class KettleUpdaterInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path().toStdString();
        installed = root / "opt" / "Quarrymap.app";
        test::writeFiles(installed, {{"bin/quarrymap", "#!/bin/sh\necho old\n"},
                                     {"bundle.json", info("net.tallowfen.quarrymap", "1.0")}});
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

    ReleaseInfo release(std::optional<std::string> sha256 = std::nullopt,
                        std::string version = "2.0", std::optional<std::int64_t> build = {},
                        std::optional<std::uint64_t> size = {}) {
        ReleaseInfo info;
        info.version = std::move(version);
        info.build = build;
        info.downloadURL = QUrl("https://x.test/Quarrymap.zip");
        info.sha256 = std::move(sha256);
        info.size = size;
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
    install(release(" " + digest + "\n", "2.0", std::nullopt, archive.size()));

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

// The bundle's version is compared with the offer as versions are, not as texts.
TEST_F(KettleUpdaterInstallTest, ABundleOfAnEqualVersionIsTheOfferedOne) {
    const std::pair<const char*, const char*> offeredAndHeld[] = {
        {"2.0.0", "2.0"}, {"2", "v2.0"}, {"2.0", "2.0.0-rc"}};
    for (const auto& [offered, held] : offeredAndHeld) {
        SCOPED_TRACE(std::string(offered) + " offered, " + held + " held");
        spawned.clear();
        terminations = 0;
        SetUp();
        fetcher->answerHttp(
            200, signedArchive("Quarrymap.app/",
                               filesSaying(info("net.tallowfen.quarrymap", held, "42"))));
        install(release(std::nullopt, offered, 42));
        EXPECT_EQ(spawned.size(), 1u) << updater->state().text();
    }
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
    auto withoutExecBit = test::entriesOf(root / "staging", "Q.app/");
    for (auto& entry : withoutExecBit) {
        if (entry.path == "Q.app/bin/quarrymap") {
            entry.mode = 0644;
        }
    }
    auto linkedBundle = test::entriesOf(root / "staging", "real/");
    linkedBundle.push_back({"Q.app", "real", ZipEntry::Type::symlink});
    auto linkedProgram = test::entriesOf(root / "staging", "Q.app/");
    for (auto& entry : linkedProgram) {
        if (entry.path == "Q.app/bin/quarrymap") {
            entry = {"Q.app/bin/quarrymap", "quarrymap.real", ZipEntry::Type::symlink};
        }
    }
    auto hiddenName = test::entriesOf(root / "staging", "Q.app/");
    hiddenName.push_back({"Q.app/bin/a\n\u202Eb", "x"});
    std::string cut = signedArchive("Q.app/");
    cut.resize(cut.size() - 30); // inside the central directory
    // A download cut right after a ZIP stored in the archive ends as that inner ZIP does.
    auto holdingAZip = kNewFiles;
    holdingAZip["share/inner.zip"] = test::makeZip({{"Q.app/bin/quarrymap", "x"}});
    auto holdingAZipEntries =
        (signedArchive("Q.app/", holdingAZip), test::entriesOf(root / "staging", "Q.app/"));
    for (auto& entry : holdingAZipEntries) {
        entry.stored = entry.path.ends_with(".zip");
    }
    std::string cutAfterTheZipInside = test::makeZip(holdingAZipEntries);
    cutAfterTheZipInside.resize(cutAfterTheZipInside.find("PK\x05\x06") + 22);
    const std::string whole = signedArchive("Q.app/");
    auto lockedFolder = test::entriesOf(root / "staging", "Q.app/");
    lockedFolder.push_back({"Q.app/locked/", "", ZipEntry::Type::directory, 0});
    lockedFolder.push_back({"Q.app/locked/big", std::string(1 << 20, 'x')});
    struct Case {
        const char* name;
        FetchResult answer;
        std::optional<std::string> sha256;
        std::string message; // a prefix of the failed text
        bool withoutKey = false;
        std::string version = "2.0"; // offered
        std::optional<std::int64_t> build = 42;
        std::optional<std::uint64_t> size = {}; // announced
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
        {"a folder of mode 0000", FetchResponse{test::makeZip(lockedFolder), 200}, std::nullopt,
         "Invalid code signature: file not in the signature: locked/big"},
        // The signed bundle.json decides, not what the manifest claims.
        {"an older release offered as newer",
         FetchResponse{
             signedArchive("Q.app/", filesSaying(info("net.tallowfen.quarrymap", "0.1.0", "7"))),
             200},
         std::nullopt, "The archive holds version 0.1.0 (7), not the offered version 9.9.9.", false,
         "9.9.9", std::nullopt},
        {"another application",
         FetchResponse{signedArchive("Q.app/", filesSaying(info("net.example.other", "2.0", "42"))),
                       200},
         std::nullopt,
         "The archive holds another application (net.example.other) than "
         "net.tallowfen.quarrymap."},
        {"no identifier",
         FetchResponse{signedArchive("Q.app/", filesSaying(R"({"CFBundleVersion":"42"})")), 200},
         std::nullopt,
         "The archive holds an application without an identifier instead of "
         "net.tallowfen.quarrymap."},
        {"another build", FetchResponse{signedArchive("Q.app/"), 200}, std::nullopt,
         "The archive holds version 2.0 (42), not the offered version 2.0 (43).", false, "2.0", 43},
        {"not newer than the running copy",
         FetchResponse{
             signedArchive("Q.app/", filesSaying(info("net.tallowfen.quarrymap", "1.0", "42"))),
             200},
         std::nullopt,
         "The archive holds version 1.0 (42), which is not newer than the running version 1.0.",
         false, "1.0", 42},
        // What the helper could not put in place and start.
        {"a linked bundle folder", FetchResponse{test::makeZip(linkedBundle), 200}, std::nullopt,
         "Unusable application in the archive: Q.app is a symbolic link"},
        {"a program without its exec bit", FetchResponse{test::makeZip(withoutExecBit), 200},
         std::nullopt, "Unusable application in the archive: bin/quarrymap is not executable"},
        {"a linked program", FetchResponse{test::makeZip(linkedProgram), 200}, std::nullopt,
         "Unusable application in the archive: bin/quarrymap is a symbolic link."},
        // Neither a length nor a digest told the cut: the archive's own end does.
        {"an archive cut short", FetchResponse{cut, 200}, std::nullopt,
         "Archive extraction failed: the download is incomplete (the archive is cut short)."},
        {"a name with hidden characters", FetchResponse{test::makeZip(hiddenName), 200},
         std::nullopt, "Invalid code signature: unusable file name: bin/a␊\\u202Eb."},
        {"an archive cut right after a ZIP stored inside", FetchResponse{cutAfterTheZipInside, 200},
         std::nullopt,
         "Archive extraction failed: the download is incomplete (the archive is cut short)."},
        // The announced size is checked before the archive is opened.
        {"an archive shorter than announced", FetchResponse{whole, 200}, std::nullopt,
         "The download is incomplete: " +
             Format::groupedCount(static_cast<long long>(whole.size()), "byte") +
             " received of the " + Format::grouped(static_cast<long long>(whole.size() + 1)) +
             " announced.",
         false, "2.0", 42, whole.size() + 1},
        {"an archive with bytes after its end", FetchResponse{whole + "more", 200}, std::nullopt,
         "Archive extraction failed: the archive is damaged."},
        {"an archive longer than announced", FetchResponse{whole, 200}, std::nullopt,
         "The downloaded archive is " + Format::grouped(static_cast<long long>(whole.size())) +
             " bytes long, not the " + Format::grouped(static_cast<long long>(whole.size() - 1)) +
             " bytes announced.",
         false, "2.0", 42, whole.size() - 1},
        // What the signed bundle says of itself is shown as any outside name is.
        {"another application with hidden characters",
         FetchResponse{signedArchive("Q.app/", filesSaying(info("net.example.other\n\u202Eevil" +
                                                                    std::string(1000, 'x'),
                                                                "2.0", "42"))),
                       200},
         std::nullopt, "The archive holds another application (net.example.other␊\\u202Eevilxxx"},
        {"a version with hidden characters",
         FetchResponse{signedArchive("Q.app/", filesSaying(info("net.tallowfen.quarrymap",
                                                                "3.0\u202E\n9", "42\u202E"))),
                       200},
         std::nullopt,
         "The archive holds version 3.0\\u202E␊9 (42\\u202E), not the offered version 2.0 (42)."},
        {"an older version with hidden characters",
         FetchResponse{signedArchive("Q.app/", filesSaying(info("net.tallowfen.quarrymap",
                                                                "1.0\u202E", "42"))),
                       200},
         std::nullopt,
         "The archive holds version 1.0\\u202E (42), which is not newer than the running version "
         "1.0.",
         false, "1.0", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updater->setPlatform(test::fakePlatform(installed, root / "tmp", c.withoutKey ? "" : key,
                                                spawned, terminations));
        fetcher->answer(c.answer);
        install(release(c.sha256, c.version, c.build, c.size));
        const std::string said = updater->state().text();
        EXPECT_EQ(updater->state().kind(), Kind::failed);
        EXPECT_EQ(said.substr(0, c.message.size()), c.message) << said;
        // Whatever the archive names, the message shows it all and stays short.
        EXPECT_EQ(text::visibleText(said, 1000), said);
        EXPECT_LT(said.size(), 400u);
        EXPECT_TRUE(spawned.empty());
        EXPECT_EQ(terminations, 0);
        EXPECT_FALSE(temporaryFolderLeft());
        EXPECT_EQ(test::treeDigest(root / "opt"), before);
    }
}

// A bundle.json that gives no usable version, or none at all, is refused for what is wrong with
// it, in the user's words.
TEST_F(KettleUpdaterInstallTest, ABundleInfoWithoutAUsableVersionSaysWhy) {
    using ErrorKind = UpdaterError::Kind;
    const std::string ours = R"({"CFBundleIdentifier":"net.tallowfen.quarrymap",)";
    const std::string tooLong = std::string(65, '9');
    struct Case {
        const char* name;
        std::string bundleInfo;
        ErrorKind kind;
        std::string english;
        std::string french;
    };
    const std::string invalidEn = "The application in the archive has an invalid version number.";
    const std::string invalidFr = "L'application de l'archive porte un numéro de version invalide.";
    const Case cases[] = {
        {"a version that takes the file past its limit",
         ours + R"("CFBundleShortVersionString":"2.)" + std::string(2 << 20, '0') + R"("})",
         ErrorKind::invalidVersion, invalidEn, invalidFr},
        {"a version past any number", ours + R"("CFBundleShortVersionString":1e999})",
         ErrorKind::invalidVersion, invalidEn, invalidFr},
        {"a build past any number",
         ours + R"("CFBundleShortVersionString":"2.0","CFBundleVersion":-1e999})",
         ErrorKind::invalidVersion, invalidEn, invalidFr},
        {"a version too long to be one",
         ours + R"("CFBundleShortVersionString":")" + tooLong + R"("})", ErrorKind::invalidVersion,
         invalidEn, invalidFr},
        {"a version that is a number", ours + R"("CFBundleShortVersionString":2.0})",
         ErrorKind::invalidVersion, invalidEn, invalidFr},
        {"no identifier", R"({"CFBundleShortVersionString":"2.0"})", ErrorKind::foreignBundle,
         "The archive holds an application without an identifier instead of "
         "net.tallowfen.quarrymap.",
         "L'archive contient une application sans identifiant au lieu de "
         "net.tallowfen.quarrymap."},
        {"too large by another key",
         ours + R"("CFBundleShortVersionString":"2.0","notes":")" + std::string(2 << 20, 'x') +
             R"("})",
         ErrorKind::bundleInfoTooLarge,
         "The bundle.json file of the application in the archive is larger than 1\u00A0MiB.",
         "Le fichier bundle.json de l'application de l'archive dépasse 1\u00A0Mio."},
        {"not JSON", "{ not json", ErrorKind::invalidBundleInfo,
         "The application in the archive has no readable bundle.json file.",
         "L'application de l'archive n'a pas de fichier bundle.json lisible."},
    };
    const auto trusted = bundle_signature::publicKeyOfPrivateKey(key);
    const KettleUpdater::Expected offered{"net.tallowfen.quarrymap", "2.0", std::nullopt, "1.0",
                                          std::nullopt};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = root / "update.zip";
        std::ofstream(archive, std::ios::binary)
            << signedArchive("Q.app/", filesSaying(c.bundleInfo));
        const fs::path extracted = root / ("extracted" + std::to_string(n++));
        fs::create_directories(extracted);
        const auto result = KettleUpdater::extractAndValidateApp(archive, extracted, installed,
                                                                 trusted, offered, {});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind) << result.error().description();
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            const LanguageGuard guard(language);
            EXPECT_EQ(result.error().description(),
                      language == AppLanguage::en ? c.english : c.french);
        }
    }
}

// A refused archive is told in French through and through, naming what it concerns.
TEST_F(KettleUpdaterInstallTest, RefusalsInFrenchNameTheirCauseInFrench) {
    using Entries = std::vector<ZipEntry>;
    const auto signedEntries = [this](const std::string& prefix) {
        signedArchive(prefix);
        return test::entriesOf(root / "staging", prefix);
    };
    Entries unlisted = signedEntries("Q.app/");
    unlisted.push_back({"Q.app/extra.txt", "x"});
    Entries linkInside = signedEntries("Q.app/");
    linkInside.push_back({"Q.app/share", "bin", ZipEntry::Type::symlink});
    Entries withoutExecBit = signedEntries("Q.app/");
    for (auto& entry : withoutExecBit) {
        if (entry.path == "Q.app/bin/quarrymap") {
            entry.mode = 0644;
        }
    }
    Entries linkedBundle = signedEntries("real/");
    linkedBundle.push_back({"Q.app", "real", ZipEntry::Type::symlink});
    Entries leaving = signedEntries("Q.app/");
    leaving.push_back({"Q.app/up", "../..", ZipEntry::Type::symlink});
    std::string cutShort = test::makeZip(signedEntries("Q.app/"));
    cutShort.resize(cutShort.size() - 30);
    // A name marked UTF-8 (flag bit 11 in both headers) that is not.
    std::string notUtf8 = test::makeZip({{"Q.app/PLACEHOLDR", "x"}});
    for (auto at = notUtf8.find("PLACEHOLDR"); at != std::string::npos;
         at = notUtf8.find("PLACEHOLDR")) {
        notUtf8.replace(at, 10, "PLA\xFF\xFEHOLDR");
    }
    for (std::size_t at = 0; at + 10 < notUtf8.size(); ++at) {
        const bool local = notUtf8.compare(at, 4, "PK\x03\x04") == 0;
        if (local || notUtf8.compare(at, 4, "PK\x01\x02") == 0) {
            notUtf8[at + (local ? 7 : 9)] |= 0x08;
        }
    }
    const struct {
        const char* name;
        std::string archive;
        std::string concerned;
    } cases[] = {
        {"an unlisted file", test::makeZip(unlisted), "extra.txt"},
        {"a link inside the bundle", test::makeZip(linkInside), "share"},
        {"a program without its exec bit", test::makeZip(withoutExecBit), "bin/quarrymap"},
        {"a linked bundle folder", test::makeZip(linkedBundle), "Q.app"},
        {"a link leaving the folder", test::makeZip(leaving), "Q.app/up"},
        {"an unsafe path", test::makeZip({{"Q.app/../../x", "x"}}), "Q.app/../../x"},
        {"not an archive", "<html>", "ZIP"},
        {"an archive cut short", cutShort, "incomplet"},
        {"the same entry twice", test::makeZip({{"Q.app/f", "1"}, {"Q.app/f", "2"}}), "Q.app/f"},
        {"a path too long", test::makeZip({{std::string(5000, 'n'), "x"}}), "nnn…"},
        {"a name marked UTF-8 that is not", notUtf8, "\\xFF"},
    };
    const auto trusted = bundle_signature::publicKeyOfPrivateKey(key);
    const KettleUpdater::Expected offered{"net.tallowfen.quarrymap", "2.0", std::nullopt, "1.0",
                                          std::nullopt};
    const LanguageGuard french(AppLanguage::fr);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = root / "update.zip";
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << c.archive;
        const fs::path extracted = root / ("extracted" + std::to_string(n++));
        fs::create_directories(extracted);
        const auto result = KettleUpdater::extractAndValidateApp(archive, extracted, installed,
                                                                 trusted, offered, {});
        ASSERT_FALSE(result);
        const std::string text = result.error().description();
        EXPECT_EQ(test::englishWordsIn(text), std::vector<std::string>{}) << text;
        EXPECT_NE(text.find(c.concerned), std::string::npos) << text;
    }
}

// Folders left by installations that were killed go at the next installation or start; the
// folder of a running installation stays, whoever looks.
TEST_F(KettleUpdaterInstallTest, LeftoversOfKilledInstallationsAreRemoved) {
    const fs::path leftover = root / "tmp" / "QuarrymapUpdate-LEFT";
    test::writeFiles(leftover, {{"update.zip", "PK"}});
    fetcher->hold();
    updater->downloadAndInstall(release());
    ASSERT_TRUE(QTest::qWaitFor([this] { return fetcher->calls.size() == 1; }, 5000));
    EXPECT_FALSE(fs::exists(leftover));
    ASSERT_TRUE(temporaryFolderLeft());

    // Another copy starting meanwhile.
    install_folder::removeLeftovers(root / "tmp");
    EXPECT_TRUE(temporaryFolderLeft());
    fetcher->release(0, FetchResponse{signedArchive("Quarrymap.app/"), 200});
    ASSERT_TRUE(QTest::qWaitFor([this] { return terminations > 0; }, 10000))
        << updater->state().text();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_GE(spawned[0].folderLock, 0);

    // The helper never ran here: the folder it was handed is a leftover at the next start.
    SetUp();
    updater->removeInstallLeftoversOnLaunch({}, {"quarrymap"});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !temporaryFolderLeft(); }, 5000));
}

// A helper killed by force leaves the copy it staged beside the bundle: the next start removes
// it, unless an installation runs and may be using it.
TEST_F(KettleUpdaterInstallTest, ACopyStagedBesideTheBundleGoesAtTheNextStart) {
    const fs::path staged = root / "opt" / ".Quarrymap.app.update-LEFT";
    for (const bool installing : {true, false}) {
        SCOPED_TRACE(installing ? "while an installation runs" : "at rest");
        SetUp();
        test::writeFiles(staged, kNewFiles);
        std::optional<bundle_swap::Lock> held;
        if (installing) {
            held.emplace(bundle_swap::Lock::tryAcquire(installed).value());
        }
        updater->removeInstallLeftoversOnLaunch({}, {"quarrymap"});
        updater.reset(); // waits for the removal
        EXPECT_EQ(fs::exists(staged), installing);
        EXPECT_TRUE(fs::exists(installed / "bin/quarrymap"));
    }
}

// What the installation could not do on this machine is said first, then the system's reason.
TEST_F(KettleUpdaterInstallTest, AFailedStepSaysWhatCouldNotBeDoneAndWhy) {
    test::writeFiles(root, {{"not-a-folder", "x"}});
    struct Case {
        const char* name;
        std::optional<fs::path> bundle;
        fs::path temporaryRoot;
        std::string english;
        std::string french;
    };
    const Case cases[] = {
        {"the bundle's folder cannot be locked", root / "gone/Quarrymap.app", root / "tmp",
         "Could not lock the application's folder: no such file or directory.",
         "Verrouillage du dossier de l'application impossible : fichier ou dossier introuvable."},
        {"the temporary folder cannot be made", installed, root / "not-a-folder",
         "Could not create the update's temporary folder: not a directory.",
         "Création du dossier temporaire de la mise à jour impossible : un élément du chemin "
         "n'est pas un dossier."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            const LanguageGuard guard(language);
            SetUp();
            auto platform =
                test::fakePlatform(installed, c.temporaryRoot, key, spawned, terminations);
            platform.bundlePath = c.bundle;
            updater->setPlatform(platform);
            install(release());
            EXPECT_EQ(updater->state().text(), language == AppLanguage::en ? c.english : c.french);
            EXPECT_TRUE(fetcher->calls.empty());
        }
    }
    // The steps the disk can fail, as worded.
    const std::pair<UpdaterError::InstallStep, std::string> steps[] = {
        {UpdaterError::InstallStep::saveArchive,
         "Could not save the downloaded archive: no space left on device."},
        {UpdaterError::InstallStep::makeExtractionFolder,
         "Could not create the extraction folder: no space left on device."},
    };
    const LanguageGuard guard(AppLanguage::en);
    for (const auto& [step, text] : steps) {
        EXPECT_EQ(UpdaterError::installStepFailed(step, ENOSPC).description(), text);
    }
}

TEST_F(KettleUpdaterInstallTest, OneInstallationAtATimePerBundle) {
    const LanguageGuard english(AppLanguage::en);
    fetcher->hold();
    updater->downloadAndInstall(release());
    ASSERT_TRUE(QTest::qWaitFor([this] { return fetcher->calls.size() == 1; }, 5000));

    // Another running copy of the same bundle asks while the first downloads.
    std::vector<relaunch_helper::Request> otherSpawned;
    int otherTerminations = 0;
    KettleUpdater other("tallowfen/Quarrymap", "net.tallowfen.quarrymap", "1.0", std::nullopt,
                        std::make_shared<MemoryPreferencesStore>(), fetcher);
    other.setPlatform(
        test::fakePlatform(installed, root / "tmp", key, otherSpawned, otherTerminations));
    other.downloadAndInstall(release());
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.state().kind() == Kind::failed; }, 5000));
    EXPECT_EQ(other.state().text(), "Another copy of Quarrymap is already installing an update.");
    EXPECT_EQ(fetcher->calls.size(), 1u);

    // The first goes on and hands its lock to the helper, keeping none itself.
    fetcher->release(0, FetchResponse{signedArchive("Quarrymap.app/"), 200});
    ASSERT_TRUE(QTest::qWaitFor([this] { return terminations > 0; }, 10000))
        << updater->state().text();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_GE(spawned[0].lockHandle, 0);
    EXPECT_TRUE(bundle_swap::Lock::tryAcquire(installed).hasValue());
    EXPECT_TRUE(otherSpawned.empty());
}

// A gate a background task waits at until the test opens it; opened at the latest when the test
// ends, so that no thread is left waiting.
class Gate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool reached() {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

// The start-up sweep holds the installation lock while it removes staged copies: an installation
// asked for meanwhile waits for the sweep however long it takes, saying so, for it is no other
// copy installing.
TEST_F(KettleUpdaterInstallTest, AnInstallationWaitsForTheStartUpSweep) {
    const auto gate = std::make_shared<Gate>();
    const std::unique_ptr<Gate, void (*)(Gate*)> openedAtTheEnd(gate.get(),
                                                                [](Gate* g) { g->open(); });
    auto platform = test::fakePlatform(installed, root / "tmp", key, spawned, terminations);
    platform.removeStagedCopies = [gate](const fs::path&) { gate->wait(); };
    updater->setPlatform(platform);
    updater->removeInstallLeftoversOnLaunch({}, {"quarrymap"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->reached(); }, 5000));

    fetcher->answerHttp(200, signedArchive("Quarrymap.app/"));
    updater->downloadAndInstall(release());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !states.empty(); }, 5000));
    EXPECT_EQ(states, std::vector{UpdaterState::finishingCleanUp()}) << states.back().text();
    EXPECT_TRUE(fetcher->calls.empty());

    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return terminations > 0; }, 10000))
        << updater->state().text();
    EXPECT_EQ(spawned.size(), 1u);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[1], UpdaterState::downloading(0.1));
}

// The window closed while the archive downloads or is checked: the folder goes with the updater.
TEST_F(KettleUpdaterInstallTest, AnAbandonedInstallationLeavesNoTemporaryFolder) {
    for (const bool duringChecks : {false, true}) {
        SCOPED_TRACE(duringChecks ? "during the checks" : "during the download");
        SetUp();
        fetcher->hold();
        updater->downloadAndInstall(release());
        const auto calls = fetcher->calls.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->calls.size() > calls; }, 5000));
        EXPECT_TRUE(temporaryFolderLeft());
        if (duringChecks) {
            fetcher->release(calls, FetchResponse{signedArchive("Quarrymap.app/"), 200});
            ASSERT_TRUE(QTest::qWaitFor(
                [this] { return updater->state().kind() == Kind::installing; }, 5000));
        }
        updater.reset();
        QCoreApplication::processEvents();
        EXPECT_FALSE(temporaryFolderLeft());
        EXPECT_TRUE(spawned.empty());
    }
}

TEST_F(KettleUpdaterInstallTest, OffersTheInstallationOnlyWhereTheSwapCanHappen) {
    EXPECT_TRUE(updater->canInstallInPlace());
    fs::create_directory_symlink(installed, root / "opt/Linked.app");
    struct Case {
        const char* name;
        std::optional<fs::path> bundle;
    };
    const Case cases[] = {
        {"a copy outside a bundle", std::nullopt},
        {"a bundle gone since launch", root / "opt/Gone.app"},
        {"a bundle reached through a link", root / "opt/Linked.app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto platform = test::fakePlatform(installed, root / "tmp", key, spawned, terminations);
        platform.bundlePath = c.bundle;
        updater->setPlatform(platform);
        EXPECT_FALSE(updater->canInstallInPlace());
    }
    // A folder its user cannot write in, as that user (root writes anywhere).
    const fs::path shared = root / "shared";
    fs::create_directories(shared);
    fs::permissions(root, fs::perms::others_exec, fs::perm_options::add);
    const auto complaint = test::complaintAsUnprivilegedUser(shared, [&]() -> std::string {
        test::writeFiles(shared / "Quarrymap.app", {{"bin/quarrymap", "#!/bin/sh\n"}});
        if (auto blocker = bundle_swap::replaceBlocker(shared / "Quarrymap.app")) {
            return "writable folder refused: " + *blocker;
        }
        fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_exec);
        if (!bundle_swap::replaceBlocker(shared / "Quarrymap.app")) {
            return "read-only folder accepted";
        }
        return {};
    });
    EXPECT_EQ(complaint.value_or(""), ""); // nothing: no user whom permissions bind
    // The probes leave nothing beside the bundle.
    std::vector<std::string> beside;
    for (const auto& item : fs::directory_iterator(root / "opt")) {
        beside.push_back(item.path().filename().string());
    }
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"Linked.app", "Quarrymap.app"}));
}

} // namespace
} // namespace quarry
