#include "app/updater/bundle_signature.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "fake_release.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;

class BundleSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = fs::path(dir.path().toStdString()) / "Quarrymap.app";
        test::writeFiles(bundle, {{"bin/quarrymap", "#!/bin/sh\n"},
                                  {"bundle.json", "{}"},
                                  {"share/quarrymap/vendors.json", "[]"}});
        ASSERT_FALSE(bundle_signature::sign(bundle, key));
    }

    QTemporaryDir dir;
    fs::path bundle;
    std::string key = test::generateKeyPem();
};

TEST_F(BundleSignatureTest, ASignedBundleVerifiesWithItsKey) {
    const auto signer = bundle_signature::verify(bundle);
    ASSERT_TRUE(signer.hasValue()) << signer.error().description();
    EXPECT_EQ(*signer, bundle_signature::publicKeyOfPrivateKey(key));
    const std::string fingerprint = bundle_signature::fingerprint(*signer);
    EXPECT_EQ(fingerprint.size(), 10u);
    EXPECT_EQ(fingerprint.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(BundleSignatureTest, AnyChangeBreaksIt) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
    } cases[] = {
        {"tampered file", [](const fs::path& b) { std::ofstream(b / "bundle.json") << "{ }"; }},
        {"unlisted file", [](const fs::path& b) { std::ofstream(b / "share/extra.so") << "x"; }},
        {"missing file", [](const fs::path& b) { fs::remove(b / "share/quarrymap/vendors.json"); }},
        {"link added", [](const fs::path& b) { fs::create_symlink("/etc/passwd", b / "p"); }},
        {"signature flipped",
         [](const fs::path& b) {
             std::ifstream in(b / "signature.json");
             auto doc = nlohmann::json::parse(in);
             auto sig = doc["signature"].get<std::string>();
             sig[0] = sig[0] == '0' ? '1' : '0';
             doc["signature"] = sig;
             std::ofstream(b / "signature.json") << doc.dump();
         }},
        {"list edited to match a tampered file",
         [](const fs::path& b) {
             std::ofstream(b / "bundle.json") << "{ }";
             std::ifstream in(b / "signature.json");
             auto doc = nlohmann::json::parse(in);
             for (auto& file : doc["files"]) {
                 if (file["path"] == "bundle.json") {
                     file["sha256"] = bundle_signature::sha256Hex("{ }");
                 }
             }
             std::ofstream(b / "signature.json") << doc.dump();
         }},
        {"no signature", [](const fs::path& b) { fs::remove(b / "signature.json"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path copy = fs::path(dir.path().toStdString()) / "copy.app";
        fs::remove_all(copy);
        fs::copy(bundle, copy, fs::copy_options::recursive);
        c.change(copy);
        EXPECT_FALSE(bundle_signature::verify(copy).hasValue());
    }
}

TEST(BundleSignatureDigestTest, Sha256Hex) {
    EXPECT_EQ(bundle_signature::sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace quarry
