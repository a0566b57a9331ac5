#include "app/updater/install_folder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "app/updater/tree_removal.h"
#include "fake_release.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;

// A folder made by an installation in a child process that is then killed, as a user or a
// crash would stop it.
void leaveFolderOfAKilledInstallation(const fs::path& folder) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const auto lock = install_folder::make(folder);
        test::writeFiles(folder, {{"update.zip", "PK"}, {"extracted/Q.app/bin/quarrymap", "x"}});
        (void)::write(ready[1], lock ? "1" : "0", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char made = '0';
    EXPECT_EQ(::read(ready[0], &made, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(made, '1') << "the child could not make its folder";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(InstallFolderTest, OnlyFoldersOfInstallationsThatNoLongerRunAreRemoved) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    leaveFolderOfAKilledInstallation(tmp / "QuarrymapUpdate-KILLED");
    test::writeFiles(tmp / "QuarrymapUpdate-OLD", {{"update.zip", "PK"}});
    const auto running = install_folder::make(tmp / "QuarrymapUpdate-RUNNING");
    ASSERT_TRUE(running) << running.error();
    // What is not an installation's own folder stays, and so does what a link points to.
    test::writeFiles(root / "outside", {{"precious", "x"}});
    fs::create_directory_symlink(root / "outside", tmp / "QuarrymapUpdate-LINK");
    test::writeFiles(tmp, {{"QuarrymapUpdate-FILE", "x"}, {"Other-1234/update.zip", "PK"}});
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        test::writeFiles(tmp / "QuarrymapUpdate-NOBODY", {{"update.zip", "PK"}});
        ASSERT_EQ(::chown((tmp / "QuarrymapUpdate-NOBODY").c_str(), 65534, 65534), 0);
    }

    // Folders not yet named: left long ago by an installation stopped while making it, or
    // being made right now (its maker locks it in a moment, which a sweep's lock would stop).
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const char* unnamed : {".QuarrymapUpdate-STALE", ".QuarrymapUpdate-LOCKED"}) {
        fs::create_directory(tmp / unnamed);
        fs::last_write_time(tmp / unnamed, longAgo);
    }
    fs::create_directory(tmp / ".QuarrymapUpdate-FRESH");
    const auto locked = bundle_swap::Lock::onFolder(tmp / ".QuarrymapUpdate-LOCKED", 0, LOCK_EX);
    ASSERT_TRUE(locked) << locked.error();

    install_folder::removeLeftovers(tmp);

    for (const char* removed :
         {"QuarrymapUpdate-KILLED", "QuarrymapUpdate-OLD", ".QuarrymapUpdate-STALE"}) {
        EXPECT_FALSE(fs::exists(tmp / removed)) << removed;
    }
    for (const char* kept : {"QuarrymapUpdate-RUNNING", "QuarrymapUpdate-FILE", "Other-1234",
                             ".QuarrymapUpdate-LOCKED", ".QuarrymapUpdate-FRESH"}) {
        EXPECT_TRUE(fs::exists(tmp / kept)) << kept;
    }
    EXPECT_TRUE(fs::is_symlink(tmp / "QuarrymapUpdate-LINK"));
    EXPECT_TRUE(fs::exists(root / "outside" / "precious"));
    if (asRoot) {
        EXPECT_TRUE(fs::exists(tmp / "QuarrymapUpdate-NOBODY" / "update.zip"));
    }
}

// The name is taken only when free, and a folder that could not be named is not left unnamed.
TEST(InstallFolderTest, AFolderThatExistsIsRefusedAndNothingIsLeft) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    test::writeFiles(root / "QuarrymapUpdate-TAKEN", {{"update.zip", "PK"}});

    const auto made = install_folder::make(root / "QuarrymapUpdate-TAKEN");

    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), EEXIST);
    EXPECT_TRUE(fs::exists(root / "QuarrymapUpdate-TAKEN" / "update.zip"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

// Installations make their folders while other starts sweep the same root, as two instances
// starting at once do: no sweep may take a folder between its creation and its lock.
TEST(InstallFolderTest, NoSweepTakesAFolderWhileItIsMade) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    std::atomic<bool> making{true};
    std::atomic<int> sweeps{0};
    std::vector<std::jthread> sweepers;
    for (int i = 0; i < 2; ++i) {
        sweepers.emplace_back([&] {
            while (making) {
                install_folder::removeLeftovers(root);
                ++sweeps;
            }
        });
    }
    while (sweeps == 0) {
        std::this_thread::yield();
    }
    std::map<int, int> failures; // errno, count
    for (int i = 0; i < 2000; ++i) {
        const fs::path folder = root / ("QuarrymapUpdate-" + std::to_string(i));
        const auto lock = install_folder::make(folder);
        if (!lock) {
            ++failures[lock.error()];
        }
        // The installation's end, which keeps the folder for the sweeps small.
        tree_removal::removeTree(folder);
    }
    making = false;
    sweepers.clear();
    std::string failed;
    for (const auto& [error, count] : failures) {
        failed += std::to_string(count) + " x " + std::strerror(error) + "; ";
    }
    EXPECT_EQ(failed, "");
}

} // namespace
} // namespace quarry
