#include "app/updater/relaunch_helper.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/updater/bundle_swap.h"
#include "app/updater/install_folder.h"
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

// Waits for a helper started by this process to end; false after 20 s.
bool waitForHelper(long pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t ended = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno == ECHILD)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// True while the helper is blocked waiting for a process to end: it holds a process descriptor
// and sleeps in poll(). Nothing else it does before the swap takes a process descriptor.
bool waitsForAProcess(long pid) {
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    bool holdsPidfd = false;
    for (const auto& entry : fs::directory_iterator(proc / "fd", error)) {
        holdsPidfd = holdsPidfd || fs::read_symlink(entry.path(), error) == "anon_inode:[pidfd]";
    }
    long call = -1;
    std::ifstream(proc / "syscall") >> call;
#ifdef SYS_poll
    const bool inPoll = call == SYS_poll || call == SYS_ppoll;
#else
    const bool inPoll = call == SYS_ppoll;
#endif
    return holdsPidfd && inPoll;
}

// The application that starts the update: it runs until the test lets it quit.
class QuittingApplication {
public:
    QuittingApplication() { m_process.start("/bin/cat", QStringList{}); }
    ~QuittingApplication() { quit(); }
    bool started() { return m_process.waitForStarted(); }
    long pid() const { return m_process.processId(); }
    void quit() {
        m_process.closeWriteChannel();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// The real helper (the program in its helper mode) on temporary folders: the "application" is a
// script that writes which copy it is to a marker when started.
class RelaunchHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path().toStdString();
        dest = root / "opt" / "Quarrymap.app";
        temp = root / "QuarrymapUpdate-X";
        newApp = temp / "extracted" / "Quarrymap.app";
        marker = root / "started";
        log = root / "cache" / "update.log";
        test::writeFiles(dest, {{"bin/quarrymap", program("old")}, {"share/old.txt", "old"}});
    }

    std::string program(const std::string& copy, const std::string& then = {}) const {
        return "#!/bin/sh\necho " + copy + " > " + marker.string() + "\n" + then;
    }

    relaunch_helper::Request request(long parentPid = 999999, int lock = -1) const {
        return {QUARRYMAP_BINARY, newApp.string(), dest.string(), temp.string(),
                log.string(),     parentPid,       lock};
    }

    // Starts the helper and waits for its end.
    void runHelper(long parentPid = 999999) {
        const auto pid = relaunch_helper::spawn(request(parentPid));
        ASSERT_TRUE(pid) << pid.error();
        ASSERT_TRUE(waitForHelper(*pid)) << "the helper did not end";
    }

    std::string startedCopy() const {
        (void)QTest::qWaitFor([this] { return fs::exists(marker) && !readText(marker).empty(); },
                              5000);
        return readText(marker);
    }

    // Every entry beside the installed bundle, itself included.
    std::vector<std::string> installFolder() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(root / "opt")) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir dir;
    fs::path root, dest, temp, newApp, marker, log;
};

TEST_F(RelaunchHelperTest, SwapsStartsTheNewCopyAndCleansUp) {
    test::writeFiles(newApp, {{"bin/quarrymap", program("new")}, {"share/new.txt", "new"}});
    // A staged copy left by a helper stopped by force is removed by the next one.
    test::writeFiles(root / "opt/.Quarrymap.app.update-ABCDEF", {{"bin/quarrymap", "stale"}});
    runHelper();
    EXPECT_EQ(startedCopy(), "new\n");
    EXPECT_TRUE(fs::exists(dest / "share/new.txt"));
    EXPECT_FALSE(fs::exists(dest / "share/old.txt"));
    EXPECT_EQ(installFolder(), std::vector<std::string>{"Quarrymap.app"});
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(RelaunchHelperTest, AFailedInstallationKeepsAndStartsTheOldCopy) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::string logged;
    };
    const Case cases[] = {
        {"no program",
         {{"share/new.txt", "no executable"}},
         "the new copy cannot be installed: bin/quarrymap is missing"},
        {"a program that cannot start", {{"bin/quarrymap", "not a program"}}, "was restored"},
    };
    const auto before = test::treeDigest(dest);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(marker);
        fs::remove(log);
        fs::remove_all(temp);
        test::writeFiles(newApp, c.files);
        runHelper();
        EXPECT_EQ(test::treeDigest(dest), before);
        EXPECT_EQ(startedCopy(), "old\n");
        EXPECT_NE(readText(log).find(c.logged), std::string::npos) << readText(log);
        EXPECT_EQ(installFolder(), std::vector<std::string>{"Quarrymap.app"});
        EXPECT_FALSE(fs::exists(temp));
    }
}

TEST_F(RelaunchHelperTest, WaitsForTheQuittingProcess) {
    test::writeFiles(newApp, {{"bin/quarrymap", program("new")}});
    QuittingApplication quitting;
    ASSERT_TRUE(quitting.started());
    const auto pid = relaunch_helper::spawn(request(quitting.pid()));
    ASSERT_TRUE(pid) << pid.error();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitsForAProcess(*pid); }, 20000))
        << "the helper never waited";
    EXPECT_TRUE(fs::exists(dest / "share/old.txt")); // not yet: the process still runs
    quitting.quit();
    ASSERT_TRUE(waitForHelper(*pid));
    EXPECT_EQ(startedCopy(), "new\n");
}

TEST_F(RelaunchHelperTest, RefusesADestinationThatIsNoBundle) {
    const fs::path system = root / "usr";
    test::writeFiles(system, {{"bin/quarrymap", "system"}});
    test::writeFiles(newApp, {{"bin/quarrymap", program("new")}});
    auto toSystem = request();
    toSystem.dest = system.string();
    const auto pid = relaunch_helper::spawn(toSystem);
    ASSERT_TRUE(pid) << pid.error();
    ASSERT_TRUE(waitForHelper(*pid));
    EXPECT_EQ(readText(system / "bin/quarrymap"), "system");
    EXPECT_FALSE(fs::exists(temp));
}

// Killed the moment the bundle's name leaves the install path, the helper must already have put
// a whole copy there: the swap is one step.
TEST_F(RelaunchHelperTest, KilledDuringTheSwapTheInstallPathStillHoldsACopy) {
    test::writeFiles(newApp, {{"bin/quarrymap", program("new")}, {"share/new.txt", "new"}});
    const auto oldCopy = test::treeDigest(dest);
    const auto newCopy = test::treeDigest(newApp);
    const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(events, 0);
    ASSERT_GE(::inotify_add_watch(events, (root / "opt").c_str(), IN_MOVED_FROM | IN_DELETE), 0);
    const auto pid = relaunch_helper::spawn(request());
    ASSERT_TRUE(pid) << pid.error();

    bool killed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!killed && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{events, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) {
            continue;
        }
        alignas(inotify_event) char buffer[4096];
        const ssize_t size = ::read(events, buffer, sizeof buffer);
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name) == "Quarrymap.app") {
                ::kill(-static_cast<pid_t>(*pid), SIGKILL); // its whole session
                ::kill(static_cast<pid_t>(*pid), SIGKILL);
                killed = true;
                break;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(events);
    ASSERT_TRUE(waitForHelper(*pid));
    ASSERT_TRUE(killed) << "the bundle's name never left the install path";
    ASSERT_TRUE(fs::exists(dest / "bin/quarrymap")) << "nothing at the install path";
    const auto now = test::treeDigest(dest);
    EXPECT_TRUE(now == oldCopy || now == newCopy);
}

TEST_F(RelaunchHelperTest, TwoHelpersAtOnceTakeTurns) {
    const fs::path otherTemp = root / "QuarrymapUpdate-Y";
    const fs::path otherApp = otherTemp / "extracted/Quarrymap.app";
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        test::writeFiles(newApp, {{"bin/quarrymap", program("a")}, {"share/a.txt", "a"}});
        test::writeFiles(otherApp, {{"bin/quarrymap", program("b")}, {"share/b.txt", "b"}});
        const auto a = test::treeDigest(newApp);
        const auto b = test::treeDigest(otherApp);
        auto second = request();
        second.newApp = otherApp.string();
        second.tempDir = otherTemp.string();
        const auto first = relaunch_helper::spawn(request());
        const auto other = relaunch_helper::spawn(second);
        ASSERT_TRUE(first && other);
        ASSERT_TRUE(waitForHelper(*first) && waitForHelper(*other));
        const auto now = test::treeDigest(dest);
        EXPECT_TRUE(now == a || now == b);
        EXPECT_EQ(installFolder(), std::vector<std::string>{"Quarrymap.app"});
    }
}

TEST_F(RelaunchHelperTest, HoldsTheHandedLockUntilTheNewCopyRuns) {
    // The new copy runs as long as the test's folder does: it must not keep the lock.
    const fs::path running = root / "running";
    test::writeFiles(root, {{"running", ""}});
    test::writeFiles(newApp, {{"bin/quarrymap", program("new", "while [ -e " + running.string() +
                                                                   " ]; do sleep 0.05; done\n")}});
    QuittingApplication quitting;
    ASSERT_TRUE(quitting.started());
    auto lock = bundle_swap::Lock::tryAcquire(dest);
    ASSERT_TRUE(lock);
    const auto pid = relaunch_helper::spawn(request(quitting.pid(), lock->descriptor()));
    ASSERT_TRUE(pid) << pid.error();
    lock = unexpected(0); // the application quits: only the helper's copy is left

    const auto whileWaiting = bundle_swap::Lock::tryAcquire(dest);
    ASSERT_FALSE(whileWaiting);
    EXPECT_EQ(whileWaiting.error(), EWOULDBLOCK);
    quitting.quit();
    ASSERT_TRUE(waitForHelper(*pid));
    EXPECT_EQ(startedCopy(), "new\n");
    EXPECT_TRUE(bundle_swap::Lock::tryAcquire(dest).hasValue());
}

// Between the application's end and the folder's removal, a copy started meanwhile must not
// take the helper's temporary folder for a leftover.
TEST_F(RelaunchHelperTest, HoldsTheTemporaryFolderLockedUntilItIsRemoved) {
    auto folderLock = install_folder::make(temp);
    ASSERT_TRUE(folderLock) << folderLock.error();
    test::writeFiles(newApp, {{"bin/quarrymap", program("new")}});
    QuittingApplication quitting;
    ASSERT_TRUE(quitting.started());
    auto handed = request(quitting.pid());
    handed.folderLock = folderLock->descriptor();
    const auto pid = relaunch_helper::spawn(handed);
    ASSERT_TRUE(pid) << pid.error();
    folderLock = unexpected(0); // the application quits: only the helper's copy is left

    install_folder::removeLeftovers(root);
    EXPECT_TRUE(fs::exists(newApp / "bin/quarrymap"));
    quitting.quit();
    ASSERT_TRUE(waitForHelper(*pid));
    EXPECT_EQ(startedCopy(), "new\n");
    EXPECT_FALSE(fs::exists(temp));
}

} // namespace
} // namespace quarry
