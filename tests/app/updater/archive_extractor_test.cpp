#include "app/updater/archive_extractor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>

#include "fake_release.h"
#include "fake_unprivileged_user.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;
using test::ZipEntry;
using Type = ZipEntry::Type;

struct Fixture {
    QTemporaryDir dir;
    fs::path archive() const { return fs::path(dir.path().toStdString()) / "a.zip"; }
    fs::path out() const { return fs::path(dir.path().toStdString()) / "sub" / "out"; }

    std::optional<ExtractionFailure> extract(const std::vector<ZipEntry>& entries,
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
    ASSERT_FALSE(failure) << failure->description();
    const fs::path app = f.out() / "Q.app";
    EXPECT_TRUE(fs::is_regular_file(app / "share/data.txt"));
    EXPECT_TRUE(fs::is_symlink(app / "share/current"));
    EXPECT_NE(fs::status(app / "bin/quarrymap").permissions() & fs::perms::owner_exec,
              fs::perms::none);
}

TEST(ArchiveExtractorTest, RefusesHostileArchivesAndWritesNothingOutside) {
    const std::string big(4 << 20, '\0'); // compresses to a few kilobytes
    using Kind = ExtractionFailure::Kind;
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        Kind refusal;
        archive_extractor::Limits limits = {};
    };
    const Case cases[] = {
        {"parent traversal", {{"../escaped", "x"}}, Kind::unsafePath},
        {"traversal inside a path", {{"Q.app/../../escaped", "x"}}, Kind::unsafePath},
        {"absolute path", {{"/tmp/quarrymap-escaped", "x"}}, Kind::unsafePath},
        {"link leaving the folder",
         {{"Q.app/l", "../../..", Type::symlink}},
         Kind::linkLeavesFolder},
        {"absolute link", {{"Q.app/l", "/etc", Type::symlink}}, Kind::linkLeavesFolder},
        {"link with a chain",
         {{"d/b", "c", Type::symlink}, {"a", "d/b/../..", Type::symlink}},
         Kind::linkLeavesFolder},
        {"write through a link",
         {{"Q.app/l", "x", Type::symlink}, {"Q.app/x/", "", Type::directory}, {"Q.app/l/f", "y"}},
         Kind::writeThroughLink},
        {"a file in place of a link",
         {{"Q.app/x/", "", Type::directory}, {"Q.app/l", "x", Type::symlink}, {"Q.app/l", "y"}},
         Kind::writeThroughLink},
        {"too many entries",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}},
         Kind::tooManyEntries,
         {2, 1 << 20}},
        {"expands too far", {{"bomb", big}}, Kind::tooLarge, {100, 1 << 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const auto failure = f.extract(c.entries, c.limits);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, c.refusal) << failure->description();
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
    EXPECT_EQ(archive_extractor::extract(f.archive(), f.out(), {}),
              ExtractionFailure::notAnArchive());
    EXPECT_EQ(archive_extractor::extract(f.archive().parent_path() / "gone.zip", f.out(), {}),
              ExtractionFailure::unreadableArchive(ENOENT));
}

// A disk that fills up is told as the system tells it: here a file size limit stands in for it.
TEST(ArchiveExtractorTest, AWriteThatFailsKeepsTheSystemsReason) {
    Fixture f;
    std::ofstream(f.archive(), std::ios::binary) << test::makeZip(
        {{"Q.app/", "", Type::directory}, {"Q.app/big", std::string(1 << 20, 'x')}});
    fs::create_directories(f.out());
    const std::string outcome = test::textFromChild([&]() -> std::string {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 << 10, 64 << 10};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return "cannot limit file sizes";
        }
        const auto failure = archive_extractor::extract(f.archive(), f.out(), {});
        if (failure != ExtractionFailure::unwritable("Q.app/big", EFBIG)) {
            return failure ? failure->description() : "no failure";
        }
        return {};
    });
    EXPECT_EQ(outcome, "");
}

// The extraction never goes through the current folder: the process may have been started in
// one its user cannot enter (another user's home, a folder locked since).
TEST(ArchiveExtractorTest, ExtractsFromACurrentFolderThatCannotBeEntered) {
    Fixture f;
    const fs::path root = f.dir.path().toStdString();
    std::ofstream(f.archive(), std::ios::binary)
        << test::makeZip({{"Q.app/", "", Type::directory},
                          {"Q.app/bin/quarrymap", "#!/bin/sh\n"},
                          {"Q.app/share/data.txt", "data"},
                          {"Q.app/share/current", "data.txt", Type::symlink}});
    const auto complaint = test::complaintAsUnprivilegedUser(root, [&]() -> std::string {
        const fs::path closed = root / "closed";
        fs::create_directories(closed);
        fs::create_directories(f.out());
        if (::chdir(closed.c_str()) != 0 || ::chmod(closed.c_str(), 0) != 0) {
            return "cannot close the current folder";
        }
        const auto failure = archive_extractor::extract(f.archive(), f.out(), {});
        ::chmod(closed.c_str(), 0700);
        return failure ? failure->description() : "";
    });
    if (!complaint) {
        GTEST_SKIP() << "needs a user whom permissions bind";
    }
    EXPECT_EQ(*complaint, "");
}

} // namespace
} // namespace quarry
