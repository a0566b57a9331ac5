#include "app/updater/relaunch_helper.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_release.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The real script on temporary folders: the "application" writes a marker when started.
class RelaunchHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path().toStdString();
        dest = root / "opt" / "Quarrymap.app";
        temp = root / "QuarrymapUpdate-X";
        newApp = temp / "extracted" / "Quarrymap.app";
        marker = root / "started";
        test::writeFiles(dest,
                         {{"bin/quarrymap", "#!/bin/sh\necho old > " + marker.string() + "\n"},
                          {"share/old.txt", "old"}});
    }

    // Runs the script to its end (the helper's own start is detached, so it is waited for by
    // looking at its effects).
    void runScript(long parentPid = 999999) {
        relaunch_helper::Request request{newApp.string(), dest.string(), temp.string(),
                                         (root / "cache" / "update.log").string(), parentPid};
        ASSERT_FALSE(relaunch_helper::spawn(request));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !fs::exists(temp); }, 10000))
            << "the script did not end";
    }

    QTemporaryDir dir;
    fs::path root, dest, temp, newApp, marker;
};

TEST_F(RelaunchHelperTest, SwapsStartsTheNewCopyAndCleansUp) {
    test::writeFiles(newApp, {{"bin/quarrymap", "#!/bin/sh\necho new > " + marker.string() + "\n"},
                              {"share/new.txt", "new"}});
    runScript();
    EXPECT_TRUE(QTest::qWaitFor([this] { return fs::exists(marker); }, 10000));
    EXPECT_EQ(readText(marker), "new\n");
    EXPECT_TRUE(fs::exists(dest / "share/new.txt"));
    EXPECT_FALSE(fs::exists(dest / "share/old.txt"));
    std::size_t entries = 0;
    for (const auto& item : fs::directory_iterator(root / "opt")) {
        (void)item;
        ++entries;
    }
    EXPECT_EQ(entries, 1u); // no copy aside is left
}

TEST_F(RelaunchHelperTest, AFailedSwapRestoresTheOldCopyAndLogs) {
    test::writeFiles(newApp, {{"share/new.txt", "no executable"}});
    const auto before = test::treeDigest(dest);
    runScript();
    EXPECT_EQ(test::treeDigest(dest), before);
    EXPECT_NE(readText(root / "cache" / "update.log").find("was restored"), std::string::npos);
    EXPECT_FALSE(fs::exists(marker)); // nothing started
}

TEST_F(RelaunchHelperTest, WaitsForTheQuittingProcess) {
    test::writeFiles(newApp,
                     {{"bin/quarrymap", "#!/bin/sh\necho new > " + marker.string() + "\n"}});
    QProcess quitting;
    quitting.start("/bin/sleep", {"0.5"});
    ASSERT_TRUE(quitting.waitForStarted());
    relaunch_helper::Request request{newApp.string(), dest.string(), temp.string(),
                                     (root / "update.log").string(), quitting.processId()};
    ASSERT_FALSE(relaunch_helper::spawn(request));
    QTest::qWait(200);
    EXPECT_TRUE(fs::exists(dest / "share/old.txt")); // not yet: the process still runs
    quitting.waitForFinished();
    EXPECT_TRUE(QTest::qWaitFor([this] { return fs::exists(marker); }, 10000));
}

TEST_F(RelaunchHelperTest, RefusesADestinationThatIsNoBundle) {
    const fs::path system = root / "usr";
    test::writeFiles(system, {{"bin/quarrymap", "system"}});
    test::writeFiles(newApp, {{"bin/quarrymap", "#!/bin/sh\n"}});
    relaunch_helper::Request request{newApp.string(), system.string(), temp.string(),
                                     (root / "update.log").string(), 999999};
    ASSERT_FALSE(relaunch_helper::spawn(request));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !fs::exists(temp); }, 10000));
    EXPECT_EQ(readText(system / "bin/quarrymap"), "system");
}

} // namespace
} // namespace quarry
