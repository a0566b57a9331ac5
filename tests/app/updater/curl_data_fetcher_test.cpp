#include "app/updater/curl_data_fetcher.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <fstream>
#include <future>
#include <set>

#include "app/updater/bundle_signature.h"
#include "app/updater/kettle_updater.h"
#include "core/model/memory_preferences_store.h"
#include "fake_platform.h"
#include "fake_release.h"
#include "support/english_words.h"
#include "support/language_guard.h"

// The real libcurl fetcher and the updater on top of it, against an HTTPS server on 127.0.0.1
// that the suite starts with a certificate it makes.
namespace quarry {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = UpdaterState::Kind;

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A self-signed certificate for 127.0.0.1, its key at `stem`.key and itself at `stem`.pem.
bool makeCertificate(const fs::path& stem) {
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              QString::fromStdString(stem.string() + ".key"), "-out",
                              QString::fromStdString(stem.string() + ".pem")});
    return openssl.waitForFinished(20000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

class HttpsEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        const fs::path root = folder->path().toStdString();
        docs = root / "docs";
        fs::create_directories(docs);
        ASSERT_TRUE(makeCertificate(root / "server"));
        ASSERT_TRUE(makeCertificate(root / "stranger"));
        trusted = root / "server.pem";
        stranger = root / "stranger.pem";

        server = new QProcess;
        server->start("python3",
                      {QString::fromStdString(
                           // __FILE__ is relative to the build folder, not to where tests run.
                           (fs::path(QUARRYMAP_TEST_DATA_DIR).parent_path() / "app/updater" /
                            "https_test_server.py")
                               .string()),
                       QString::fromStdString(trusted.string()),
                       QString::fromStdString((root / "server.key").string()),
                       QString::fromStdString(docs.string())});
        ASSERT_TRUE(server->waitForReadyRead(20000)) << server->readAllStandardError().data();
        port = server->readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
    }

    static void TearDownTestSuite() {
        if (server != nullptr) {
            server->kill(); // by its pid: nothing else is touched
            server->waitForFinished(5000);
            delete server;
            server = nullptr;
        }
        delete folder;
        folder = nullptr;
    }

    static QUrl address(const std::string& path) {
        return QUrl(QString("https://127.0.0.1:%1%2").arg(port).arg(QString::fromStdString(path)));
    }

    // One fetch through the real fetcher, waited for.
    static FetchResult fetch(FetchRequest request, const std::string& caFile) {
        CurlDataFetcher fetcher(caFile);
        std::promise<FetchResult> promise;
        auto outcome = promise.get_future();
        fetcher.fetch(std::move(request), nullptr,
                      [&promise](FetchResult result) { promise.set_value(std::move(result)); });
        return outcome.get();
    }

    static FetchRequest get(const std::string& path) {
        FetchRequest request;
        request.url = address(path);
        request.timeout = 10s;
        return request;
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline QProcess* server = nullptr;
    static inline fs::path docs;
    static inline fs::path trusted;
    static inline fs::path stranger;
    static inline int port = 0;
};

TEST_F(HttpsEndToEndTest, ThePeerIsVerifiedAgainstTheTrustedCertificatesOnly) {
    writeFile(docs / "hello.txt", "hello");
    struct Case {
        const char* name;
        std::string caFile;
        bool succeeds;
    };
    const Case cases[] = {
        {"trusted through the CA file", trusted.string(), true},
        {"another certificate as CA file", stranger.string(), false},
        {"the system's store", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = fetch(get("/hello.txt"), c.caFile);
        ASSERT_EQ(static_cast<bool>(result), c.succeeds)
            << (result ? "" : result.error().description());
        if (c.succeeds) {
            EXPECT_EQ(result->body, "hello");
            EXPECT_EQ(result->httpStatus, 200);
        } else {
            EXPECT_EQ(result.error().transfer, UpdaterError::Transfer::certificate)
                << result.error().description();
        }
    }
}

TEST_F(HttpsEndToEndTest, MissingFileGivesItsStatus) {
    const auto result = fetch(get("/nothing-here.json"), trusted.string());
    ASSERT_TRUE(result) << result.error().description();
    EXPECT_EQ(result->httpStatus, 404);
}

TEST_F(HttpsEndToEndTest, ASlowServerTimesOut) {
    auto request = get("/slow");
    request.timeout = 300ms;
    const auto start = std::chrono::steady_clock::now();
    const auto result = fetch(request, trusted.string());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().transfer, UpdaterError::Transfer::timedOut)
        << result.error().description();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(HttpsEndToEndTest, ALongerBodyThanTheCapFails) {
    writeFile(docs / "big.bin", std::string(20000, 'b'));
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"announced length", "/big.bin"},
        {"no announced length", "/stream/20000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = get(c.path);
        request.maxBytes = 10000;
        const auto result = fetch(request, trusted.string());
        ASSERT_FALSE(result);
        const auto& message = result.error().message;
        EXPECT_TRUE(message.find("10\u00A0000 octets") != std::string::npos ||
                    message.find("10,000 bytes") != std::string::npos)
            << message;

        request.maxBytes = 20000; // exactly the size still passes
        const auto whole = fetch(request, trusted.string());
        ASSERT_TRUE(whole) << whole.error().description();
        EXPECT_EQ(whole->body.size(), 20000u);
    }
}

TEST_F(HttpsEndToEndTest, FileAddressesOnlyWhereTheRequestAllowsThem) {
    writeFile(docs / "local.json", "{}");
    const QUrl local = QUrl::fromLocalFile(QString::fromStdString((docs / "local.json").string()));

    FetchRequest refused;
    refused.url = local;
    const auto refusal = fetch(refused, trusted.string()); // https only by default
    ASSERT_FALSE(refusal);
    EXPECT_EQ(refusal.error(),
              UpdaterError::transferFailedWithCode(UpdaterError::Transfer::protocolNotAllowed, 1));

    FetchRequest allowed = refused;
    allowed.schemes = {"file"};
    const auto result = fetch(allowed, trusted.string());
    ASSERT_TRUE(result) << result.error().description();
    EXPECT_EQ(result->body, "{}");
    EXPECT_FALSE(result->httpStatus);

    // Nor may a server send a fetch to a file.
    auto redirected = get("/to-file");
    redirected.redirectSchemes = {"https"};
    const auto redirect = fetch(redirected, trusted.string());
    ASSERT_FALSE(redirect);
    EXPECT_EQ(redirect.error(),
              UpdaterError::transferFailedWithCode(UpdaterError::Transfer::protocolNotAllowed, 1));
}

// The failures users meet are told by what happened, in the window's language, without the
// library's English.
TEST_F(HttpsEndToEndTest, FailuresUsersMeetAreToldInTheirLanguage) {
    struct Case {
        const char* name;
        FetchRequest request;
        std::string caFile;
        std::string english;
        std::string french;
    };
    auto slow = get("/slow");
    slow.timeout = 300ms;
    FetchRequest refused;
    refused.url = QUrl("https://127.0.0.1:1/manifest.json"); // nothing listens there
    const Case cases[] = {
        {"cut short", get("/cut/1000"), trusted.string(),
         "The download was cut short: the connection closed before the end.",
         "Le téléchargement a été interrompu : la connexion s'est fermée avant la fin."},
        {"timed out", slow, trusted.string(), "The update server did not answer in time.",
         "Le serveur de mises à jour n'a pas répondu à temps."},
        {"connection refused", refused, trusted.string(),
         "The update server refused the connection.",
         "Le serveur de mises à jour a refusé la connexion."},
        {"certificate not trusted", get("/hello.txt"), stranger.string(),
         "The update server's certificate was not accepted.",
         "Le certificat du serveur de mises à jour n'a pas été accepté."},
        {"no answer at all", get("/empty"), trusted.string(),
         "The connection with the update server broke off (error 52).",
         "La connexion avec le serveur de mises à jour a été rompue (erreur 52)."},
        {"redirected in a loop", get("/loop"), trusted.string(),
         "The update server sent the request on too many times (error 47).",
         "Le serveur de mises à jour a renvoyé la demande trop de fois (erreur 47)."},
    };
    writeFile(docs / "hello.txt", "hello");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = fetch(c.request, c.caFile);
        ASSERT_FALSE(result);
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            const LanguageGuard guard(language);
            EXPECT_EQ(result.error().description(),
                      language == AppLanguage::en ? c.english : c.french);
        }
    }
}

// The updater over the real fetcher: manifest, signed archive, hand-over to the helper.
class HttpsUpdaterTest : public HttpsEndToEndTest {
protected:
    static std::string bundleInfo(const std::string& version) {
        return nlohmann::json{{"CFBundleIdentifier", "net.tallowfen.quarrymap"},
                              {"CFBundleShortVersionString", version}}
            .dump();
    }

    void SetUp() override {
        root = dir.path().toStdString();
        installed = root / "opt" / "Quarrymap.app";
        test::writeFiles(installed, {{"bin/quarrymap", "#!/bin/sh\necho old\n"},
                                     {"bundle.json", bundleInfo("1.0")}});
        fs::create_directories(root / "tmp");
        before = test::treeDigest(root / "opt");
    }

    // An updater whose manifest is `manifest` and whose fetcher trusts the test certificate.
    std::unique_ptr<KettleUpdater> makeUpdater(const QUrl& manifest) {
        auto updater = std::make_unique<KettleUpdater>(
            "tallowfen/Quarrymap", "net.tallowfen.quarrymap", "1.0", std::nullopt,
            std::make_shared<MemoryPreferencesStore>(),
            std::make_shared<CurlDataFetcher>(trusted.string()));
        auto platform = test::fakePlatform(installed, root / "tmp", key, spawned, terminations);
        const std::string url = manifest.toString().toStdString();
        platform.environment = [url] {
            return Environment{{std::string(KettleUpdater::updateURLVariable), url}};
        };
        updater->setPlatform(platform);
        return updater;
    }

    // Checks, then installs what the check found; the state it ends in.
    UpdaterState checkAndInstall(KettleUpdater& updater) {
        updater.checkForUpdates(false);
        (void)QTest::qWaitFor(
            [&] {
                return updater.state().kind() != Kind::checking &&
                       updater.state().kind() != Kind::idle;
            },
            15000);
        if (updater.state().kind() != Kind::updateAvailable) {
            return updater.state();
        }
        updater.downloadAndInstall(*updater.state().release());
        (void)QTest::qWaitFor(
            [&] { return terminations > 0 || updater.state().kind() == Kind::failed; }, 15000);
        return updater.state();
    }

    std::string publishSignedRelease(const std::string& name) {
        const fs::path staging = root / "staging";
        test::writeFiles(staging, {{"bin/quarrymap", "#!/bin/sh\necho new\n"},
                                   {"bundle.json", bundleInfo("2.0")}});
        EXPECT_FALSE(bundle_signature::sign(staging, key));
        const std::string archive = test::makeZip(test::entriesOf(staging, "Quarrymap.app/"));
        writeFile(docs / name, archive);
        return bundle_signature::sha256Hex(archive);
    }

    static std::string manifestFor(const QUrl& download, const std::string& sha256) {
        return nlohmann::json{
            {"version", "2.0"}, {"url", download.toString().toStdString()}, {"sha256", sha256}}
            .dump();
    }

    QTemporaryDir dir;
    fs::path root;
    fs::path installed;
    std::map<std::string, std::string> before;
    std::string key = test::generateKeyPem();
    std::vector<relaunch_helper::Request> spawned;
    int terminations = 0;
};

TEST_F(HttpsUpdaterTest, AGoodReleaseIsDownloadedVerifiedAndHandedOver) {
    const std::string digest = publishSignedRelease("good.zip");
    writeFile(docs / "good.json", manifestFor(address("/good.zip"), digest));
    auto updater = makeUpdater(address("/good.json"));

    const auto state = checkAndInstall(*updater);
    EXPECT_EQ(state.kind(), Kind::installing) << state.text();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(test::treeDigest(spawned[0].newApp).at("bin/quarrymap"),
              bundle_signature::sha256Hex("#!/bin/sh\necho new\n"));
    EXPECT_EQ(test::treeDigest(root / "opt"), before);
}

TEST_F(HttpsUpdaterTest, FailedDownloadsLeaveNothingBehind) {
    const LanguageGuard english(AppLanguage::en);
    const std::string digest = publishSignedRelease("release.zip");
    struct Case {
        const char* name;
        std::string manifest;
        std::string message; // a part of the failed text
    };
    const Case cases[] = {
        {"404", "/missing.json", "(HTTP 404)"},
        {"archive 404", "/gone.json", "(HTTP 404)"},
        {"archive cut short", "/cut.json", "The download was cut short"},
        // No length to tell the cut and no digest: the archive itself must.
        {"archive cut in its central directory with no length", "/truncated.json",
         "Archive extraction failed: the download is incomplete"},
        {"digest mismatch", "/mismatch.json", "SHA-256"},
        {"archive over plain file address", "/local.json", "uses a protocol that is refused"},
    };
    writeFile(docs / "gone.json", manifestFor(address("/gone.zip"), digest));
    writeFile(docs / "cut.json", manifestFor(address("/cut/1000"), ""));
    writeFile(docs / "truncated.json", manifestFor(address("/truncated/30/release.zip"), ""));
    writeFile(docs / "mismatch.json", manifestFor(address("/release.zip"), std::string(64, 'a')));
    // A manifest on a server may not name a file on this machine.
    writeFile(
        docs / "local.json",
        manifestFor(QUrl::fromLocalFile(QString::fromStdString((docs / "release.zip").string())),
                    digest));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto updater = makeUpdater(address(c.manifest));
        const auto state = checkAndInstall(*updater);
        EXPECT_EQ(state.kind(), Kind::failed) << state.text();
        EXPECT_NE(state.text().find(c.message), std::string::npos) << state.text();
        EXPECT_TRUE(spawned.empty());
        EXPECT_TRUE(fs::is_empty(root / "tmp"));
        EXPECT_EQ(test::treeDigest(root / "opt"), before);
    }
}

TEST_F(HttpsUpdaterTest, AManifestKeptOnThisMachineMayNameALocalArchive) {
    const std::string digest = publishSignedRelease("local.zip");
    const QUrl archive = QUrl::fromLocalFile(QString::fromStdString((docs / "local.zip").string()));
    writeFile(root / "manifest.json", manifestFor(archive, digest));
    auto updater =
        makeUpdater(QUrl::fromLocalFile(QString::fromStdString((root / "manifest.json").string())));

    const auto state = checkAndInstall(*updater);
    EXPECT_EQ(state.kind(), Kind::installing) << state.text();
    EXPECT_EQ(spawned.size(), 1u);
}

// Failures that the local server cannot make are told by their code too: one sentence of ours
// for each family of codes, the code kept; never the library's English text.
TEST(CurlDataFetcherTest, TransferFailuresAreToldByTheirCode) {
    struct Case {
        const char* name;
        CURLcode code;
        int osError;
        std::string english;
        std::string french;
    };
    const auto lost = [](int code) {
        const std::string number = std::to_string(code);
        return std::pair<std::string, std::string>{
            "The connection with the update server broke off (error " + number + ").",
            "La connexion avec le serveur de mises à jour a été rompue (erreur " + number + ")."};
    };
    const Case cases[] = {
        {"name not found", CURLE_COULDNT_RESOLVE_HOST, 0,
         "The update server's name could not be found.",
         "Le nom du serveur de mises à jour est introuvable."},
        {"network unreachable", CURLE_COULDNT_CONNECT, ENETUNREACH,
         "Could not connect to the update server (network unreachable).",
         "Connexion au serveur de mises à jour impossible (réseau inaccessible)."},
        {"TLS failure", CURLE_SSL_CONNECT_ERROR, 0,
         "The secure connection with the update server failed.",
         "La connexion sécurisée avec le serveur de mises à jour a échoué."},
        {"an error status", CURLE_HTTP_RETURNED_ERROR, 0, "Invalid server response (HTTP 503).",
         "Réponse serveur invalide (HTTP 503)."},
        {"an empty reply", CURLE_GOT_NOTHING, 0, lost(52).first, lost(52).second},
        {"a failed send", CURLE_SEND_ERROR, 0, lost(55).first, lost(55).second},
        {"a failed receive", CURLE_RECV_ERROR, 0, lost(56).first, lost(56).second},
        {"an HTTP/2 framing error", CURLE_HTTP2, 0, lost(16).first, lost(16).second},
        {"an HTTP/2 stream error", CURLE_HTTP2_STREAM, 0, lost(92).first, lost(92).second},
        {"an answer that cannot be decoded", CURLE_BAD_CONTENT_ENCODING, 0,
         "The update server's answer could not be decoded (error 61).",
         "La réponse du serveur de mises à jour est illisible (erreur 61)."},
        {"too many redirects", CURLE_TOO_MANY_REDIRECTS, 0,
         "The update server sent the request on too many times (error 47).",
         "Le serveur de mises à jour a renvoyé la demande trop de fois (erreur 47)."},
        {"an answer that could not be kept", CURLE_WRITE_ERROR, 0,
         "The update server's answer could not be kept (error 23).",
         "La réponse du serveur de mises à jour n'a pas pu être conservée (erreur 23)."},
        {"a plain http address or redirect", CURLE_UNSUPPORTED_PROTOCOL, 0,
         "The update's address, or one the server sent it on to, uses a protocol that is "
         "refused (error 1).",
         "L'adresse de la mise à jour, ou celle vers laquelle le serveur l'a renvoyée, utilise un "
         "protocole refusé (erreur 1)."},
        {"a local file that cannot be read", CURLE_FILE_COULDNT_READ_FILE, 0,
         "Nothing could be read at the update's address (error 37).",
         "Rien n'a pu être lu à l'adresse de la mise à jour (erreur 37)."},
        {"a rare TLS failure", CURLE_SSL_CACERT_BADFILE, 0,
         "The secure connection with the update server failed (error 77).",
         "La connexion sécurisée avec le serveur de mises à jour a échoué (erreur 77)."},
        {"a code of another protocol", CURLE_FTP_WEIRD_PASV_REPLY, 0,
         "The exchange with the update server failed (error 13).",
         "L'échange avec le serveur de mises à jour a échoué (erreur 13)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = CurlDataFetcher::transferError(c.code, c.osError, 503);
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            const LanguageGuard guard(language);
            EXPECT_EQ(error.description(), language == AppLanguage::en ? c.english : c.french);
        }
    }
    // Every code: in French through and through, the code kept but for the failures users meet.
    const std::set<int> toldWithoutCode{
        CURLE_COULDNT_RESOLVE_HOST,    CURLE_COULDNT_CONNECT,    CURLE_PARTIAL_FILE,
        CURLE_HTTP_RETURNED_ERROR,     CURLE_OPERATION_TIMEDOUT, CURLE_SSL_CONNECT_ERROR,
        CURLE_PEER_FAILED_VERIFICATION};
    const LanguageGuard french(AppLanguage::fr);
    for (int code = 1; code <= 99; ++code) {
        const std::string text = CurlDataFetcher::transferError(code, 0, 503).description();
        SCOPED_TRACE(text);
        EXPECT_EQ(test::englishWordsIn(text), std::vector<std::string>{});
        EXPECT_EQ(text.find(curl_easy_strerror(static_cast<CURLcode>(code))), std::string::npos);
        EXPECT_EQ(text.find("(erreur " + std::to_string(code) + ")") != std::string::npos,
                  !toldWithoutCode.contains(code));
    }
}

} // namespace
} // namespace quarry
