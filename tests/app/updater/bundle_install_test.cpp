#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/updater/app_bundle.h"
#include "app/updater/bundle_signature.h"
#include "app/updater/kettle_updater.h"
#include "fake_release.h"

// This build tree, installed and signed by its own tools.
namespace quarry {
namespace {

namespace fs = std::filesystem;

struct Run {
    int exitCode = -1;
    std::string output; // standard output and error together
};

Run run(const QString& program, const QStringList& arguments,
        const std::optional<fs::path>& destdir = std::nullopt) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DESTDIR");
    if (destdir) {
        environment.insert("DESTDIR", QString::fromStdString(destdir->string()));
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), process.readAll().toStdString()};
}

// `cmake --install` of this build into `prefix` (stripped, so the archives stay small).
Run install(const fs::path& prefix, const std::optional<fs::path>& destdir = std::nullopt) {
    return run(QUARRYMAP_CMAKE,
               {"--install", QUARRYMAP_BUILD_DIR, "--strip", "--prefix",
                QString::fromStdString(prefix.string())},
               destdir);
}

Run signBundle(const fs::path& bundle, const fs::path& key) {
    return run(QUARRYMAP_SIGN_BUNDLE,
               {QString::fromStdString(bundle.string()), QString::fromStdString(key.string())});
}

void writeKey(const fs::path& path, const std::string& pem, fs::perms perms) {
    std::ofstream(path) << pem;
    fs::permissions(path, perms);
}

class BundleInstallTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
};

TEST_F(BundleInstallTest, OnlyAnAppPrefixMakesABundle) {
    struct Case {
        const char* name;
        std::optional<fs::path> destdir;
        fs::path prefix;
        fs::path installed; // where the files land
        bool bundle;
    };
    const Case cases[] = {
        {"bundle", std::nullopt, root / "Quarrymap.app", root / "Quarrymap.app", true},
        {"staged bundle", root / "stage", "/opt/Quarrymap.app", root / "stage/opt/Quarrymap.app",
         true},
        {"staged system install", root / "system", "/usr", root / "system/usr", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = install(c.prefix, c.destdir);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(fs::is_regular_file(c.installed / "bin/quarrymap"));
        EXPECT_GT(fs::file_size(c.installed / "share/quarrymap/vendors.json"), 1000u);
        EXPECT_EQ(fs::exists(c.installed / "share/applications/net.tallowfen.quarrymap.desktop"),
                  !c.bundle);
        EXPECT_EQ(app_bundle::runningBundle(c.installed / "bin").has_value(), c.bundle);
        if (c.bundle) {
            const auto info = app_bundle::readInfo(c.installed);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->value("CFBundleIdentifier", ""), "net.tallowfen.quarrymap");
            EXPECT_EQ(info->value("CFBundleShortVersionString", ""), "0.9.0");
        } else {
            EXPECT_FALSE(fs::exists(c.installed / "bundle.json"));
        }
    }
}

TEST_F(BundleInstallTest, SignedBundlePassesTheUpdatersChecks) {
    const fs::path bundle = root / "Quarrymap.app";
    const auto installed = install(bundle);
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const std::string key = test::generateKeyPem();
    writeKey(root / "release.pem", key, fs::perms::owner_read | fs::perms::owner_write);
    const auto signedRun = signBundle(bundle, root / "release.pem");
    ASSERT_EQ(signedRun.exitCode, 0) << signedRun.output;

    const auto publicKey = bundle_signature::publicKeyOfPrivateKey(key);
    ASSERT_TRUE(publicKey);
    EXPECT_NE(signedRun.output.find(bundle_signature::fingerprint(*publicKey)), std::string::npos);
    const auto signer = bundle_signature::verify(bundle);
    ASSERT_TRUE(signer) << signer.error().description();
    EXPECT_EQ(*signer, *publicKey);

    // As a release archive, checked the way the updater checks a download.
    const fs::path archive = root / "Quarrymap.zip";
    std::ofstream(archive, std::ios::binary)
        << test::makeZip(test::entriesOf(bundle, "Quarrymap.app/"));
    // Offered as what its bundle.json says, to a running copy older than anything.
    const auto info = app_bundle::readInfo(bundle);
    ASSERT_TRUE(info);
    const KettleUpdater::Expected offered{
        "net.tallowfen.quarrymap", info->value("CFBundleShortVersionString", ""),
        info->contains("CFBundleVersion")
            ? std::optional<std::int64_t>(std::stoll(info->value("CFBundleVersion", "")))
            : std::nullopt,
        "0.0.1", std::nullopt};
    struct Case {
        const char* name;
        std::optional<std::string> trusted;
        bool accepted;
    };
    const Case cases[] = {
        {"the signing key", publicKey, true},
        {"another key", bundle_signature::publicKeyOfPrivateKey(test::generateKeyPem()), false},
        {"a build without a key", std::nullopt, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path extracted = root / ("extract" + std::to_string(n++));
        fs::create_directories(extracted);
        const auto result = KettleUpdater::extractAndValidateApp(
            archive, extracted, root / "opt/Quarrymap.app", c.trusted, offered, {});
        EXPECT_EQ(result.hasValue(), c.accepted) << (result ? "" : result.error().description());
        if (!c.accepted && !result) {
            EXPECT_EQ(result.error().kind, UpdaterError::Kind::teamIdentifierMismatch);
        }
    }
}

TEST_F(BundleInstallTest, SignerRefusesAKeyOthersCanReach) {
    using P = fs::perms;
    const fs::path bundle = root / "Quarrymap.app";
    test::writeFiles(bundle, {{"bin/quarrymap", "#!/bin/sh\n"}, {"bundle.json", "{}"}});
    const std::string key = test::generateKeyPem();
    struct Case {
        const char* name;
        P perms;
        bool accepted;
    };
    const Case cases[] = {
        {"0600", P::owner_read | P::owner_write, true},
        {"0400", P::owner_read, true},
        {"0640", P::owner_read | P::owner_write | P::group_read, false},
        {"0604", P::owner_read | P::owner_write | P::others_read, false},
        {"0620", P::owner_read | P::owner_write | P::group_write, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(bundle / "signature.json");
        const fs::path keyFile = root / (std::string(c.name) + ".pem");
        writeKey(keyFile, key, c.perms);
        const auto result = signBundle(bundle, keyFile);
        EXPECT_EQ(result.exitCode == 0, c.accepted) << result.output;
        EXPECT_EQ(fs::exists(bundle / "signature.json"), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(result.output.find("permissions " + std::string(c.name) + " for '" +
                                         keyFile.string() + "' are too open"),
                      std::string::npos)
                << result.output;
        }
    }

    // A folder that is not an installed bundle is never signed.
    fs::remove(bundle / "bundle.json");
    writeKey(root / "key.pem", key, P::owner_read);
    const auto result = signBundle(bundle, root / "key.pem");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("no bundle.json"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(bundle / "signature.json"));
}

} // namespace
} // namespace quarry
