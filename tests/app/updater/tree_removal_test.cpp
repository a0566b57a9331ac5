#include "app/updater/tree_removal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "app/updater/archive_extractor.h"
#include "fake_release.h"
#include "fake_unprivileged_user.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;
using test::ZipEntry;
using Type = ZipEntry::Type;

// Folders of mode 0000 or 0555 would stop the removal of all below them, but only for a user
// whom permissions bind: the checks run as one.
TEST(TreeRemovalTest, LockedFoldersKeepNothingBehind) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    std::ofstream(root / "hostile.zip", std::ios::binary)
        << test::makeZip({{"Q.app/", "", Type::directory},
                          {"Q.app/locked/", "", Type::directory, 0},
                          {"Q.app/locked/big", std::string(1 << 20, 'x')},
                          {"Q.app/readonly/", "", Type::directory, 0555},
                          {"Q.app/readonly/inner/", "", Type::directory, 0500},
                          {"Q.app/readonly/inner/f", "x"}});

    const auto complaint = test::complaintAsUnprivilegedUser(root, [&]() -> std::string {
        const fs::path extracted = root / "extracted";
        fs::create_directories(extracted);
        if (auto failure = archive_extractor::extract(root / "hostile.zip", extracted, {})) {
            return "extraction failed: " + failure->description();
        }
        // Extraction leaves every folder open to its owner.
        std::error_code error;
        for (fs::recursive_directory_iterator it(extracted, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory() &&
                (it->status().permissions() & fs::perms::owner_all) != fs::perms::owner_all) {
                return it->path().string() + " was extracted without owner rwx";
            }
        }
        if (error) {
            return "cannot list the extracted folder: " + error.message();
        }
        // A tree locked after the fact (an old copy, a folder the user made read-only).
        const fs::path locked = root / "locked";
        test::writeFiles(locked, {{"a/b/c/file", "x"}, {"a/file", "y"}});
        ::chmod((locked / "a/b/c").c_str(), 0);
        ::chmod((locked / "a/b").c_str(), 0555);
        ::chmod((locked / "a").c_str(), 0500);
        for (const auto& path : {extracted, locked}) {
            if (auto left = tree_removal::removeTree(path)) {
                return "left behind: " + *left;
            }
            if (fs::exists(path)) {
                return path.string() + " still exists";
            }
        }
        return {};
    });
    if (!complaint) {
        GTEST_SKIP() << "needs a user whom permissions bind";
    }
    EXPECT_EQ(*complaint, "");
}

TEST(TreeRemovalTest, AMissingPathIsNoFailureAndLinksAreNotFollowed) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    EXPECT_FALSE(tree_removal::removeTree(root / "missing"));

    test::writeFiles(root / "outside", {{"kept", "x"}});
    ::chmod((root / "outside").c_str(), 0555);
    test::writeFiles(root / "tree", {{"file", "y"}});
    fs::create_directory_symlink(root / "outside", root / "tree/link");
    EXPECT_FALSE(tree_removal::removeTree(root / "tree"));
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_TRUE(fs::exists(root / "outside/kept"));
    EXPECT_EQ(fs::status(root / "outside").permissions() & fs::perms::owner_write,
              fs::perms::none); // the link's target keeps its mode
}

} // namespace
} // namespace quarry
