#include "core/io/atomic_file.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace
} // namespace quarry
