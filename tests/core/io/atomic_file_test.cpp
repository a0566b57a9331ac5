#include "core/io/atomic_file.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quarry {
namespace {

namespace fs = std::filesystem;

std::ptrdiff_t entriesIn(const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

using AtomicFile = ScratchFolder;

TEST_F(AtomicFile, PermissionsAreKeptOrMadePrivate) {
    const mode_t previousMask = ::umask(022);
    struct Case {
        const char* name;
        std::optional<mode_t> before;
        FileAccess access;
        mode_t after;
    };
    const Case cases[] = {
        {"new", std::nullopt, FileAccess::asBefore, 0644},
        {"kept", 0640, FileAccess::asBefore, 0640},
        {"new-private", std::nullopt, FileAccess::ownerOnly, 0600},
        {"made-private", 0644, FileAccess::ownerOnly, 0600},
    };
    for (const auto& c : cases) {
        const fs::path file = m_folder / c.name;
        if (c.before) {
            std::ofstream(file) << "before";
            ::chmod(file.c_str(), *c.before);
        }
        ASSERT_EQ(writeFileAtomically(file.string(), "after", c.access), 0) << c.name;
        EXPECT_EQ(readAll(file), "after") << c.name;
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after) << c.name;
    }
    ::umask(previousMask);
    EXPECT_EQ(entriesIn(m_folder), 4) << "a temporary file was left";
}

TEST_F(AtomicFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // A folder in the way: the text is written, the rename fails.
    const fs::path folder = m_folder / "taken";
    fs::create_directories(folder / "inside");
    EXPECT_EQ(writeFileAtomically(folder.string(), "text"), EISDIR);
    EXPECT_EQ(writeFileAtomically(m_folder.string() + "/", "text"), EISDIR);
    EXPECT_EQ(writeFileAtomically((m_folder / "no" / "such").string(), "text"), ENOENT);

    // The write itself fails half-way (a file size limit, in a child process).
    const fs::path file = m_folder / "settings.json";
    std::ofstream(file) << "the old text";
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(writeFileAtomically(file.string(), "a text longer than the limit"));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EFBIG);

    EXPECT_EQ(readAll(file), "the old text");
    EXPECT_EQ(entriesIn(m_folder), 2) << "a temporary file was left";
}

bool unnamedFilesIn(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

TEST_F(AtomicFile, AWriterKilledMidWriteLeavesNothing) {
    if (!unnamedFilesIn(m_folder)) {
        GTEST_SKIP() << "no unnamed files on this file system";
    }
    const fs::path file = m_folder / "scan.quarrydoc";
    std::ofstream(file) << "the old text";
    // The kernel kills the writer on its first byte past the limit, as kill -9 would mid-write.
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(writeFileAtomically(file.string(), "a text longer than the limit"));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    EXPECT_EQ(readAll(file), "the old text");
    EXPECT_EQ(entriesIn(m_folder), 1) << "the killed writer left a file";
}

// Only what this program made goes: its marked temporaries of that name whose lock is free,
// however recent (the lock, not the age, tells a live writer). A user's own copies beside the
// file stay, whatever they are named.
TEST_F(AtomicFile, AWriteRemovesOnlyItsOwnStaleTemporariesOfItsName) {
    const fs::path file = m_folder / "scan.quarrydoc";
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case {
        const char* name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {".scan.quarrydoc.quarrymap-tmp.a1B2c3", true, true},
        {".scan.quarrydoc.quarrymap-tmp.Zz9yY8", false, true},
        // The user's own.
        {".scan.quarrydoc.backup", true, false},
        {".scan.quarrydoc.Ab12Cd", true, false},
        {".scan.quarrydoc.a1B2c3", false, false},
        // Not the name of one of ours.
        {".scan.quarrydoc.quarrymap-tmp.abc12", true, false},
        {".scan.quarrydoc.quarrymap-tmp.abc1234", true, false},
        {".scan.quarrydoc.quarrymap-tmp.ab-123", true, false},
        {".scan.quarrydoc.quarrymap-tmpXa1B2c3", true, false},
        {".other.quarrydoc.quarrymap-tmp.a1B2c3", true, false},
        {"scan.quarrydoc.quarrymap-tmp.a1B2c3", true, false},
        {".scan.quarrydocs.quarrymap-tmp.a1B2c3", true, false},
    };
    for (const auto& c : cases) {
        std::ofstream(m_folder / c.name) << "left";
        if (c.old) {
            fs::last_write_time(m_folder / c.name, anHourAgo);
        }
    }
    // Held by a live writer: its lock is taken.
    const fs::path locked = m_folder / ".scan.quarrydoc.quarrymap-tmp.Locked";
    std::ofstream(locked) << "being written";
    fs::last_write_time(locked, anHourAgo);
    const int writer = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    // Not regular files.
    fs::create_directory(m_folder / ".scan.quarrydoc.quarrymap-tmp.Folder");
    fs::create_symlink(m_folder / ".scan.quarrydoc.backup",
                       m_folder / ".scan.quarrydoc.quarrymap-tmp.Linked");

    ASSERT_EQ(writeFileAtomically(file.string(), "saved"), 0);
    ::close(writer);

    EXPECT_EQ(readAll(file), "saved");
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(m_folder / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_TRUE(fs::is_directory(m_folder / ".scan.quarrydoc.quarrymap-tmp.Folder"));
    EXPECT_TRUE(fs::is_symlink(m_folder / ".scan.quarrydoc.quarrymap-tmp.Linked"));
}

// Removers running while writers write: a remover that finds a temporary before its writer has
// locked it must not make that write fail, and nothing is left once all are done.
TEST_F(AtomicFile, WritesSucceedWhileOthersRemoveLeftovers) {
    const fs::path file = m_folder / "export.csv";
    std::atomic<int> writersLeft{4};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < 4; ++writer) {
        threads.emplace_back([&, writer] {
            for (int round = 0; round < 100; ++round) {
                const std::string text = std::to_string(writer) + ":" + std::to_string(round);
                if (writeFileAtomically(file.string(), text) != 0) {
                    ++failures;
                }
            }
            --writersLeft;
        });
    }
    for (int remover = 0; remover < 2; ++remover) {
        threads.emplace_back([&] {
            while (writersLeft > 0) {
                removeLeftoverTemporaries(file.string());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(entriesIn(m_folder), 1) << "a temporary file was left";
}

} // namespace
} // namespace quarry
