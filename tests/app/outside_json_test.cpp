// Every reader of JSON that comes from outside the program, fed a document nested a million
// levels deep. Parsing such a document takes no stack, but copying, comparing or dumping its
// tree recurses once per level and overflows the stack: a crash of this test is the failure.
#include "app/updater/app_bundle.h"
#include "app/updater/bundle_signature.h"
#include "app/updater/release_reader.h"
#include "core/model/json_preferences_store.h"
#include "core/model/persisted_store.h"
#include "core/report/snapshot_io.h"
#include "core/text/bounded_json.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "updater/fake_release.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string nestedObjects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += R"({"a":)";
    }
    return text + "1" + std::string(depth, '}');
}

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(OutsideJson, EveryReaderRefusesDeepNestingWithoutCrashing) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const std::string deep = nested(1'000'000);
    const std::string key64(64, 'a');
    const std::string signature128(128, 'b');
    const std::string digest64(64, 'c');

    const struct {
        const char* reader;
        // Reads a document that holds `value` where the reader would not look for it (or
        // where it looks for something else); true when the document was refused.
        std::function<bool(const std::string& value)> refuses;
    } readers[] = {
        {"signature.json",
         [&](const std::string& value) {
             const fs::path bundle = folder / "signed.app";
             test::writeFiles(bundle, {{"bin/quarrymap", "#!/bin/sh\n"}});
             // Junk inside the file list, which was copied whole before it was read.
             writeFile(bundle / bundle_signature::fileName,
                       R"({"files":[{"path":"bin/quarrymap","sha256":")" + digest64 +
                           R"(","extra":)" + value + R"(}],"publicKey":")" + key64 +
                           R"(","signature":")" + signature128 + R"("})");
             const auto verified = bundle_signature::verify(bundle);
             return !verified &&
                    verified.error().kind == SignatureFailure::Kind::signatureMalformed;
         }},
        {"bundle.json",
         [&](const std::string& value) {
             const fs::path bundle = folder / "info.app";
             writeFile(bundle / app_bundle::infoFileName,
                       R"({"CFBundleIdentifier":"net.tallowfen.quarrymap","extra":)" + value + "}");
             return !app_bundle::readInfo(bundle);
         }},
        {"manifest",
         [](const std::string& value) {
             return !release_reader::parseManifest(
                 R"({"version":"2","url":"https://x.test/a.zip","extra":)" + value + "}",
                 "net.tallowfen.quarrymap");
         }},
        {"release feed",
         [](const std::string& value) {
             return !release_reader::parseGitHubRelease(
                 R"({"tag_name":"v2","assets":[{"name":"a.zip",)"
                 R"("browser_download_url":"https://x.test/a.zip"}],"extra":)" +
                 value + "}");
         }},
        {"saved scan",
         [](const std::string& value) {
             return !SnapshotIO::decode(
                 R"({"version":1,"createdAt":"2024-01-02T03:04:05Z","rangeInput":"",)"
                 R"("hosts":[],"labels":{},"extra":)" +
                 value + "}");
         }},
        {"preferences",
         [&](const std::string& value) {
             const fs::path file = folder / "prefs" / "preferences.json";
             writeFile(file, R"({"quarrymap.sidebar":false,"quarrymap.labels":)" + value + "}");
             const JsonPreferencesStore store(file);
             return !store.value(PersistedStore::labelsKey) && !store.boolean("quarrymap.sidebar");
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        EXPECT_TRUE(r.refuses(deep));
        // The limit is well above what real documents hold.
        EXPECT_FALSE(r.refuses(nested(bounded_json::kMaxDepth - 8)));
    }
}

TEST(OutsideJson, TheParserTellsWhyItRefused) {
    using bounded_json::ParseFailure;
    const struct {
        const char* what;
        std::string text;
        std::size_t maxBytes;
        std::optional<ParseFailure> failure;
    } cases[] = {
        {"at the depth limit", nested(bounded_json::kMaxDepth), 1000, std::nullopt},
        {"one level deeper", nested(bounded_json::kMaxDepth + 1), 1000, ParseFailure::tooDeep},
        {"objects count too", nestedObjects(bounded_json::kMaxDepth + 1), 1000,
         ParseFailure::tooDeep},
        {"deep but cut short", std::string(1'000'000, '['), 2'000'000, ParseFailure::tooDeep},
        {"longer than allowed", "[1, 2]", 5, ParseFailure::tooLarge},
        {"not JSON", "{\"a\":", 1000, ParseFailure::syntaxError},
        {"empty", "", 1000, ParseFailure::syntaxError},
        {"a number past a double", "[1e999]", 1000, ParseFailure::numberOutOfRange},
    };
    for (const auto& c : cases) {
        const auto parsed = bounded_json::parse(c.text, c.maxBytes);
        if (!c.failure) {
            EXPECT_TRUE(parsed) << c.what;
        } else {
            ASSERT_FALSE(parsed) << c.what;
            EXPECT_EQ(parsed.error().kind, *c.failure) << c.what;
        }
    }
}

// A refusal says where, as an editor counts (lines from 1, columns in characters), and never
// carries the parser's own message: each reader words it for its user.
TEST(OutsideJson, ASyntaxErrorSaysWhereTheTextStopsBeingJson) {
    using bounded_json::ParseFailure;
    using bounded_json::TextPosition;
    const struct {
        std::string text;
        ParseFailure failure;
        TextPosition position;
    } cases[] = {
        {"{\"a\": hello}", ParseFailure::syntaxError, {1, 7}},
        {"[1,\n 2,\n ]", ParseFailure::syntaxError, {3, 2}},
        {"[\"é\", x]", ParseFailure::syntaxError, {1, 7}},
        {"{\"a\":", ParseFailure::syntaxError, {1, 6}},
        {"[1,\n  1e999]", ParseFailure::numberOutOfRange, {2, 3}},
        {"\"tab\there\"", ParseFailure::syntaxError, {1, 5}},
        // A text that is not Unicode is told apart, at its escape or its first bad byte.
        {R"(["\ud800"])", ParseFailure::invalidUnicode, {1, 3}},
        {R"(["é\uD800\u0041"])", ParseFailure::invalidUnicode, {1, 4}},
        {R"(["ab\udc00x"])", ParseFailure::invalidUnicode, {1, 5}},
        {"[\"\u00e9\xff\"]", ParseFailure::invalidUnicode, {1, 4}},
        {R"(["\ud83d\ude00", x])", ParseFailure::syntaxError, {1, 18}},
        {R"(["\ud800)", ParseFailure::syntaxError, {1, 9}},
    };
    for (const auto& c : cases) {
        for (const bool tree : {true, false}) {
            struct Ignore final : bounded_json::Events {
                void scalar(const nlohmann::json&) override {}
                void string(std::string&) override {}
                void key(std::string&) override {}
                void open(nlohmann::json::value_t) override {}
                void close() override {}
            } ignore;
            std::optional<bounded_json::ParseError> refused;
            if (!tree) {
                refused = bounded_json::parse(c.text, 1000, ignore);
            } else if (auto parsed = bounded_json::parse(c.text, 1000); !parsed) {
                refused = parsed.error();
            }
            ASSERT_TRUE(refused) << c.text;
            EXPECT_EQ(refused->kind, c.failure) << c.text;
            EXPECT_EQ(refused->position, c.position)
                << c.text << ": line " << refused->position.line << ", column "
                << refused->position.column;
        }
    }
}

TEST(OutsideJson, ALargeSignatureListIsRefusedBeforeItIsParsed) {
    QTemporaryDir dir;
    const fs::path bundle = fs::path(dir.path().toStdString()) / "Quarrymap.app";
    test::writeFiles(bundle, {{"bin/quarrymap", "#!/bin/sh\n"}});
    // Well-formed, and only white space past the limit.
    writeFile(bundle / bundle_signature::fileName,
              R"({"files":[],"publicKey":")" + std::string(64, 'a') + R"(","signature":")" +
                  std::string(128, 'b') + "\"}" + std::string(bundle_signature::maxFileBytes, ' '));
    const auto verified = bundle_signature::verify(bundle);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().kind, SignatureFailure::Kind::signatureTooLarge);
}

} // namespace
} // namespace quarry
