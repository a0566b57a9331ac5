#include "app/model/hosts/saved_scan.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "app/model/host_fixtures.h"
#include "core/report/snapshot_io.h"
#include "support/language_guard.h"

namespace {

using namespace quarry;
using test::hostAt;
namespace fs = std::filesystem;

class SavedScanFiles : public testing::Test {
protected:
    fs::path path(const std::string& name) const {
        return fs::path(m_dir.path().toStdString()) / name;
    }
    fs::path write(const std::string& name, const std::string& bytes) const {
        const auto file = path(name);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    QTemporaryDir m_dir;
};

std::vector<Host> sampleHosts() {
    Host printer = hostAt("10.0.0.5");
    printer.mac = "aa:bb:cc:dd:ee:ff";
    printer.vendor = "Brother";
    printer.vendorStatus = VendorStatus::matched;
    printer.openPorts = {80, 631};
    printer.services = {"Imprimante"};
    printer.discoveredBy = Host::Discovery::arp;
    Host gone = hostAt("10.0.0.6", Host::Status::dead);
    gone.hostname = "old.lan";
    return {printer, gone};
}

TEST_F(SavedScanFiles, RoundTripRestoresHostsAsSavedInformation) {
    const auto hosts = sampleHosts();
    const LabelTable labels{{"AA-BB-CC-DD-EE-FF", "Printer"}, {"10.0.0.99", "not listed"}};
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    const ScanSnapshot made = SavedScan::make(hosts, labels, "10.0.0.0/24", now);
    EXPECT_EQ(made.labels, (LabelTable{{"aa:bb:cc:dd:ee:ff", "Printer"}}));
    EXPECT_EQ(made.hosts.size(), 2u) << "dead hosts are saved too";

    const auto file = write("scan.quarrydoc", SnapshotIO::encode(made).value());
    const auto read = SavedScan::read(file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->rangeInput, "10.0.0.0/24");
    EXPECT_EQ(read->createdAt, now);
    EXPECT_EQ(read->labels, made.labels);

    const auto restored = SavedScan::restoredHosts(read->hosts);
    ASSERT_EQ(restored.size(), 2u);
    for (std::size_t i = 0; i < restored.size(); ++i) {
        Host expected = hosts[i];
        expected.id = restored[i].id;
        expected.discoveredBy = std::nullopt;
        expected.vendorStatus = VendorStatus::historical;
        EXPECT_EQ(restored[i], expected);
        EXPECT_NE(restored[i].id, hosts[i].id) << "a reopened scan gets new ids";
    }
    // Saving the reopened scan again keeps the vendor marked as saved.
    EXPECT_EQ(SavedScan::make(restored, {}, "", now).hosts[0].vendorStatus,
              VendorStatus::historical);
}

TEST_F(SavedScanFiles, BadDocumentsGiveOneSentenceNamingTheFile) {
    const std::string good = SnapshotIO::encode(SavedScan::make(sampleHosts(), {}, "", {})).value();
    fs::create_directory(path("folder.quarrydoc"));
    ASSERT_EQ(::mkfifo(path("pipe.quarrydoc").c_str(), 0600), 0);
    {
        // A sparse file: larger than any document without using the disk.
        std::ofstream(path("huge.quarrydoc"));
        fs::resize_file(path("huge.quarrydoc"), SavedScan::maxFileBytes + 1);
    }
    const fs::path dangling = path("dangling.quarrydoc");
    fs::create_symlink(path("gone.quarrydoc"), dangling);
    const fs::path loop = path("loop.quarrydoc");
    fs::create_symlink(path("back.quarrydoc"), loop);
    fs::create_symlink(loop, path("back.quarrydoc"));
    struct Case {
        fs::path file;
        const char* french;
        const char* english;
    };
    const std::vector<Case> cases = {
        {path("missing.quarrydoc"), "introuvable", "does not exist"},
        {path("folder.quarrydoc"), "pas un fichier ordinaire", "not a regular file"},
        {path("pipe.quarrydoc"), "pas un fichier ordinaire", "not a regular file"},
        {path("huge.quarrydoc"), "trop grand", "too large"},
        {write("empty.quarrydoc", ""), "pas un scan enregistré valide", "not a valid saved scan"},
        {write("truncated.quarrydoc", good.substr(0, good.size() / 2)), "pas un scan",
         "not a valid saved scan"},
        {write("foreign.quarrydoc", R"({"name": "a shopping list", "items": [1, 2]})"),
         "pas un scan", "not a valid saved scan"},
        {write("array.quarrydoc", "[1, 2, 3]"), "pas un scan", "not a valid saved scan"},
        {write("binary.quarrydoc", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)), "pas un scan",
         "not a valid saved scan"},
        {dangling, "lien symbolique vers un fichier qui n'existe pas",
         "symbolic link to a file that does not exist"},
        {loop, "liens symboliques forment une boucle", "symbolic links form a loop"},
    };
    for (const auto& c : cases) {
        const auto name = c.file.filename().string();
        {
            LanguageGuard guard(AppLanguage::fr);
            const auto read = SavedScan::read(c.file);
            ASSERT_FALSE(read) << name;
            EXPECT_NE(read.error().find("«\u00A0" + name + "\u00A0»"), std::string::npos)
                << read.error();
            EXPECT_NE(read.error().find(c.french), std::string::npos) << read.error();
        }
        {
            LanguageGuard guard(AppLanguage::en);
            const auto read = SavedScan::read(c.file);
            ASSERT_FALSE(read) << name;
            EXPECT_NE(read.error().find("“" + name + "”"), std::string::npos) << read.error();
            EXPECT_NE(read.error().find(c.english), std::string::npos) << read.error();
        }
    }
}

// What is wrong with a document is said in the user's language, with the line and column of a
// syntax error; no parser message, error code or type name of the program reaches the alert.
TEST_F(SavedScanFiles, WhatIsWrongIsSaidInTheUsersLanguage) {
    const auto document = [](const std::string& hosts) {
        return R"({"version": 1, "createdAt": "2026-01-01T00:00:00Z", "rangeInput": "",
                   "labels": {}, "hosts": )" +
               hosts + "}";
    };
    struct Case {
        std::string bytes;
        const char* french;
        const char* english;
    };
    const std::vector<Case> cases = {
        {"{\"a\": hello}", "(le texte n'est pas du JSON valide à la ligne 1, colonne 7).",
         "(the text is not valid JSON at line 1, column 7)."},
        {"[\n 1e999]", "(le nombre à la ligne 2, colonne 2 est trop grand).",
         "(the number at line 2, column 2 is too large)."},
        {"", "(le document est vide).", "(the document is empty)."},
        {R"({"version": 1, "createdAt": "2026-01-01T00:00:00Z", )"
         R"("labels": {"aa:bb:cc:dd:ee:ff": "Printer \ud800"}})",
         "(un texte à la ligne 1, colonne 94 n'est pas de l'Unicode valide).",
         "(a text at line 1, column 94 is not valid Unicode)."},
        {document(R"([{"ip": "10.0.0.1", "role": "router"}])"),
         R"((hosts[0].role : "router" n'est pas une valeur connue).)",
         R"((hosts[0].role: "router" is not a known value).)"},
        {document("3"), "(hosts : il fallait une liste, mais la valeur est un nombre).",
         "(hosts: expected to decode an array but found a number instead)."},
        {document(R"([{"ip": "10.0.0.1", "ttl": 1e300}])"),
         "(hosts[0].ttl : le nombre <1e+300> n'est pas un entier dans les limites permises).",
         "(hosts[0].ttl: the number <1e+300> is not a whole number within range)."},
        {document(R"([{"ip": "10.0.0.1", "status": {}}])"),
         "(hosts[0].status : il faut exactement une clé connue).",
         "(hosts[0].status: invalid number of keys found, expected one)."},
        {R"({"version": 1})", "(createdAt : aucune valeur pour la clé \"createdAt\").",
         "(createdAt: no value associated with key \"createdAt\")."},
    };
    const std::vector<std::string> codeWords = {"exception", "parse error",  "parse_error", "Int.",
                                                "Role",      "String value", "[json"};
    for (const auto& c : cases) {
        const auto file = write("bad.quarrydoc", c.bytes);
        for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
            LanguageGuard guard(language);
            const auto read = SavedScan::read(file);
            ASSERT_FALSE(read) << c.bytes;
            const std::string expected = language == AppLanguage::fr ? c.french : c.english;
            const std::string& message = read.error();
            EXPECT_NE(message.find(expected), std::string::npos) << message;
            for (const auto& word : codeWords) {
                EXPECT_EQ(message.find(word), std::string::npos) << message;
            }
        }
    }
}

} // namespace
