#include "app/updater/release_reader.h"

#include <gtest/gtest.h>

namespace quarry {
namespace {

using namespace release_reader;

struct ManifestCase {
    const char* name;
    const char* body;
    bool ok;
    const char* version = "";
    const char* url = "";
    std::optional<std::int64_t> build = std::nullopt;
    std::optional<std::string> sha256 = std::nullopt;
};

TEST(ReleaseReaderTest, ManifestTable) {
    const ManifestCase cases[] = {
        {"array", "[1]", false},
        {"number", "42", false},
        {"not json", "{", false},
        {"flat", R"({"version":" v1.2 ","url":" https://x.test/a.zip "})", true, "1.2",
         "https://x.test/a.zip"},
        {"nested wins over top-level version",
         R"({"version":"9","net.tallowfen.quarrymap":{"version":"1.3","url":"https://x.test/b.zip"}})",
         true, "1.3", "https://x.test/b.zip"},
        {"nested member as text is ignored",
         R"({"net.tallowfen.quarrymap":"x","version":"2","url":"https://x.test/c.zip"})", true, "2",
         "https://x.test/c.zip"},
        {"url as number falls back to download_url",
         R"({"version":"1","url":5,"download_url":"https://x.test/d.zip"})", true, "1",
         "https://x.test/d.zip"},
        {"blank version", R"({"version":"  ","url":"https://x.test/a.zip"})", false},
        {"version as number", R"({"version":1,"url":"https://x.test/a.zip"})", false},
        {"no address", R"({"version":"1"})", false},
        {"address without scheme", R"({"version":"1","url":"/tmp/a.zip"})", false},
        {"file address", R"({"version":"1","url":"file:///tmp/a.zip"})", true, "1",
         "file:///tmp/a.zip"},
        {"build as padded text", R"({"version":"1","url":"https://x.test/a","build":" 42 "})", true,
         "1", "https://x.test/a", 42},
        {"build as integral float", R"({"version":"1","url":"https://x.test/a","build":42.0})",
         true, "1", "https://x.test/a", 42},
        {"build 4.5", R"({"version":"1","url":"https://x.test/a","build":4.5})", true, "1",
         "https://x.test/a"},
        {"build 4b", R"({"version":"1","url":"https://x.test/a","build":"4b"})", true, "1",
         "https://x.test/a"},
        {"blank digest", R"({"version":"1","url":"https://x.test/a","sha256":"   "})", true, "1",
         "https://x.test/a"},
        {"digest trimmed, case kept",
         R"({"version":"1","url":"https://x.test/a","sha256":" AbC "})", true, "1",
         "https://x.test/a", std::nullopt, "AbC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parseManifest(c.body, "net.tallowfen.quarrymap");
        ASSERT_EQ(result.hasValue(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(result.error(), UpdaterError::invalidManifest());
            continue;
        }
        EXPECT_EQ(result->version, c.version);
        EXPECT_EQ(result->downloadURL.toString().toStdString(), c.url);
        EXPECT_EQ(result->build, c.build);
        EXPECT_EQ(result->sha256, c.sha256);
        EXPECT_FALSE(result->size); // a manifest announces none
    }
}

TEST(ReleaseReaderTest, ManifestNotesFallBackPerLanguage) {
    const auto release = parseManifest(
        R"({"version":"1","url":"https://x.test/a","notes":"both","notes_en":" en ","html_url":"https://x.test/r"})",
        "id");
    ASSERT_TRUE(release.hasValue());
    EXPECT_EQ(release->notesFR, "both");
    EXPECT_EQ(release->notesEN, " en ");
    EXPECT_EQ(release->htmlURL, QUrl("https://x.test/r"));

    ReleaseInfo blankFrench;
    blankFrench.notesFR = "   ";
    blankFrench.notesEN = "  English notes \n";
    EXPECT_EQ(blankFrench.notes(false), "English notes");
    EXPECT_EQ(blankFrench.notes(true), "English notes");
}

struct FeedCase {
    const char* name;
    const char* body;
    std::optional<UpdaterError> error;
    const char* url = "";
    std::optional<std::string> sha256 = std::nullopt;
    std::optional<std::uint64_t> size = std::nullopt; // announced by the chosen asset
};

const std::string kHex = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(ReleaseReaderTest, FeedTable) {
    using Size = UpdaterError::AnnouncedSize;
    const std::string upperHexBody =
        R"({"tag_name":"v2","body":"SHA256: )" +
        std::string("0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF") +
        R"(","assets":[{"name":"a.zip","browser_download_url":"https://x.test/a.zip","digest":"sha512:abc"}]})";
    const std::string equalsBody =
        R"({"tag_name":"v2","body":"notes\nsha-256 = )" + kHex +
        R"(","assets":[{"name":"a.zip","browser_download_url":"https://x.test/a.zip"}]})";
    const std::string assetDigestBody =
        R"({"tag_name":"v2","body":"sha256:)" + std::string(64, 'f') +
        R"(","assets":[{"name":"a.zip","browser_download_url":"https://x.test/a.zip","digest":"SHA256: )" +
        kHex + R"("}]})";
    const FeedCase cases[] = {
        {"array", "[]", UpdaterError::invalidManifest()},
        {"no tag", R"({"assets":[]})", UpdaterError::invalidManifest()},
        {"tag only v", R"({"tag_name":" v ","assets":[]})", UpdaterError::invalidManifest()},
        {"no assets", R"({"tag_name":"v2"})", UpdaterError::noZipAssetFound()},
        {"empty assets", R"({"tag_name":"v2","assets":[]})", UpdaterError::noZipAssetFound()},
        {"asset not an object", R"({"tag_name":"v2","assets":[1]})",
         UpdaterError::noZipAssetFound()},
        {"upper-case .ZIP name",
         R"({"tag_name":"v2","assets":[{"name":"A.ZIP","browser_download_url":"https://x.test/dl/1"}]})",
         std::nullopt, "https://x.test/dl/1"},
        {"qualifying asset without link is skipped",
         R"({"tag_name":"v2","assets":[{"name":"a.zip"},{"name":"b.tar"},{"name":"c.zip","browser_download_url":"https://x.test/c.zip"}]})",
         std::nullopt, "https://x.test/c.zip"},
        {"no qualifying asset",
         R"({"tag_name":"v2","assets":[{"name":"a.tar","browser_download_url":"https://x.test/a.tar"}]})",
         UpdaterError::noZipAssetFound()},
        {"other algorithm: body digest, lower-cased", upperHexBody.c_str(), std::nullopt,
         "https://x.test/a.zip", kHex},
        {"sha-256 with equals sign", equalsBody.c_str(), std::nullopt, "https://x.test/a.zip",
         kHex},
        {"asset digest wins over the body", assetDigestBody.c_str(), std::nullopt,
         "https://x.test/a.zip", kHex},
        {"the chosen asset's size",
         R"({"tag_name":"v2","assets":[{"name":"a.txt","size":1},{"name":"b.zip","size":1234,"browser_download_url":"https://x.test/b.zip"}]})",
         std::nullopt, "https://x.test/b.zip", std::nullopt, 1234},
        {"the largest size an update downloads",
         R"({"tag_name":"v2","assets":[{"name":"a.zip","size":536870912,"browser_download_url":"https://x.test/a.zip"}]})",
         std::nullopt, "https://x.test/a.zip", std::nullopt, 536870912},
        // A size no archive of an update can have is refused before anything is downloaded.
        {"an empty archive",
         R"({"tag_name":"v2","assets":[{"name":"a.zip","size":0,"browser_download_url":"https://x.test/a.zip"}]})",
         UpdaterError::unusableAnnouncedSize(Size::empty)},
        {"a negative size",
         R"({"tag_name":"v2","assets":[{"name":"a.zip","size":-1,"browser_download_url":"https://x.test/a.zip"}]})",
         UpdaterError::unusableAnnouncedSize(Size::notWholeNumber)},
        {"a fractional size",
         R"({"tag_name":"v2","assets":[{"name":"a.zip","size":12.5,"browser_download_url":"https://x.test/a.zip"}]})",
         UpdaterError::unusableAnnouncedSize(Size::notWholeNumber)},
        {"a size as text",
         R"({"tag_name":"v2","assets":[{"name":"a.zip","size":"12","browser_download_url":"https://x.test/a.zip"}]})",
         UpdaterError::unusableAnnouncedSize(Size::notWholeNumber)},
        {"more than an update downloads",
         R"({"tag_name":"v2","assets":[{"name":"a.zip","size":536870913,"browser_download_url":"https://x.test/a.zip"}]})",
         UpdaterError::unusableAnnouncedSize(Size::overLimit, 536870913, 536870912)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parseGitHubRelease(c.body);
        ASSERT_EQ(result.hasValue(), !c.error.has_value());
        if (c.error) {
            EXPECT_EQ(result.error(), *c.error);
            continue;
        }
        EXPECT_EQ(result->version, "2");
        EXPECT_FALSE(result->build);
        EXPECT_EQ(result->downloadURL.toString().toStdString(), c.url);
        EXPECT_EQ(result->sha256, c.sha256);
        EXPECT_EQ(result->size, c.size);
    }
}

TEST(ReleaseReaderTest, VersionComponents) {
    const std::pair<const char*, std::vector<std::int64_t>> cases[] = {
        {"v1.2", {1, 2}},       {"V1.2", {1, 2}},
        {"1.2-beta", {1, 2}},   {"1.2.0", {1, 2, 0}},
        {"1.10", {1, 10}},      {"1..2", {1, 2}},
        {"1.2a", {1, 2}},       {"beta", {0}},
        {"vv1.2", {0, 2}},      {"", {}},
        {"-1.2", {}},           {"1.99999999999999999999", {1, 0}},
        {"1.\xD9\xA3", {1, 0}}, // an Arabic-Indic digit is numeric but not ASCII
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseVersionComponents(text), expected);
    }
}

TEST(ReleaseReaderTest, VersionComparison) {
    struct Case {
        const char* candidate;
        std::optional<std::int64_t> candidateBuild;
        const char* base;
        std::optional<std::int64_t> baseBuild;
        bool newer;
    };
    const Case cases[] = {
        {"1.2-beta", std::nullopt, "1.2", std::nullopt, false},
        {"1.2.0", std::nullopt, "1.2", std::nullopt, false},
        {"1.10", std::nullopt, "1.9", std::nullopt, true},
        {"1.9", std::nullopt, "1.10", std::nullopt, false},
        {"2", std::nullopt, "1.9.9", std::nullopt, true},
        {"1.2", 43, "1.2", 42, true},
        {"1.2", 42, "1.2", 43, false},
        {"1.2", 43, "1.2", std::nullopt, false},
        {"1.2", std::nullopt, "1.2", 42, false},
        {"v1.0.1", std::nullopt, "1.0", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.candidate) + " vs " + c.base);
        EXPECT_EQ(isNewerVersion(c.candidate, c.candidateBuild, c.base, c.baseBuild), c.newer);
    }
}

} // namespace
} // namespace quarry
