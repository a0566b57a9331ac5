#include "app/updater/install_folder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

    install_folder::removeLeftovers(tmp);

    EXPECT_FALSE(fs::exists(tmp / "QuarrymapUpdate-KILLED"));
    EXPECT_FALSE(fs::exists(tmp / "QuarrymapUpdate-OLD"));
    for (const char* kept : {"QuarrymapUpdate-RUNNING", "QuarrymapUpdate-FILE", "Other-1234"}) {
        EXPECT_TRUE(fs::exists(tmp / kept)) << kept;
    }
    EXPECT_TRUE(fs::is_symlink(tmp / "QuarrymapUpdate-LINK"));
    EXPECT_TRUE(fs::exists(root / "outside" / "precious"));
    if (asRoot) {
        EXPECT_TRUE(fs::exists(tmp / "QuarrymapUpdate-NOBODY" / "update.zip"));
    }
}

} // namespace
} // namespace quarry
