#include "app/updater/archive_extractor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

#include "fake_release.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;
using test::ZipEntry;
using Type = ZipEntry::Type;

struct Fixture {
    QTemporaryDir dir;
    fs::path archive() const { return fs::path(dir.path().toStdString()) / "a.zip"; }
    fs::path out() const { return fs::path(dir.path().toStdString()) / "sub" / "out"; }

    std::optional<std::string> extract(const std::vector<ZipEntry>& entries,
                                       archive_extractor::Limits limits = {}) {
        std::ofstream(archive(), std::ios::binary) << test::makeZip(entries);
        fs::create_directories(out());
        return archive_extractor::extract(archive(), out(), limits);
    }
};

TEST(ArchiveExtractorTest, ExpandsAGoodArchiveWithModesAndDownwardLinks) {
    Fixture f;
    const auto failure = f.extract({{"Q.app/", "", Type::directory},
                                    {"Q.app/bin/quarrymap", "#!/bin/sh\n"},
                                    {"Q.app/share/data.txt", "data"},
                                    {"Q.app/share/current", "data.txt", Type::symlink}});
    ASSERT_FALSE(failure) << *failure;
    const fs::path app = f.out() / "Q.app";
    EXPECT_TRUE(fs::is_regular_file(app / "share/data.txt"));
    EXPECT_TRUE(fs::is_symlink(app / "share/current"));
    EXPECT_NE(fs::status(app / "bin/quarrymap").permissions() & fs::perms::owner_exec,
              fs::perms::none);
}

TEST(ArchiveExtractorTest, RefusesHostileArchivesAndWritesNothingOutside) {
    const std::string big(4 << 20, '\0'); // compresses to a few kilobytes
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        archive_extractor::Limits limits = {};
    };
    const Case cases[] = {
        {"parent traversal", {{"../escaped", "x"}}},
        {"traversal inside a path", {{"Q.app/../../escaped", "x"}}},
        {"absolute path", {{"/tmp/quarrymap-escaped", "x"}}},
        {"link leaving the folder", {{"Q.app/l", "../../..", Type::symlink}}},
        {"absolute link", {{"Q.app/l", "/etc", Type::symlink}}},
        {"link with a chain", {{"d/b", "c", Type::symlink}, {"a", "d/b/../..", Type::symlink}}},
        {"write through a link",
         {{"Q.app/l", "x", Type::symlink}, {"Q.app/x/", "", Type::directory}, {"Q.app/l/f", "y"}}},
        {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {2, 1 << 20}},
        {"expands too far", {{"bomb", big}}, {100, 1 << 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EXPECT_TRUE(f.extract(c.entries, c.limits).has_value());
        EXPECT_FALSE(fs::exists(f.out().parent_path() / "escaped"));
        EXPECT_FALSE(fs::exists(f.out().parent_path().parent_path() / "escaped"));
        EXPECT_FALSE(fs::exists("/tmp/quarrymap-escaped"));
        // Nothing beside the archive and the output folder.
        std::size_t siblings = 0;
        for (const auto& item : fs::directory_iterator(f.dir.path().toStdString())) {
            (void)item;
            ++siblings;
        }
        EXPECT_EQ(siblings, 2u);
    }
}

TEST(ArchiveExtractorTest, NotAnArchive) {
    Fixture f;
    std::ofstream(f.archive(), std::ios::binary) << "<html>not found</html>";
    fs::create_directories(f.out());
    EXPECT_TRUE(archive_extractor::extract(f.archive(), f.out(), {}).has_value());
}

} // namespace
} // namespace quarry
