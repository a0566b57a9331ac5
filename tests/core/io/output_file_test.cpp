#include "core/io/output_file.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "support/bound_socket.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quarry {
namespace {

namespace fs = std::filesystem;

std::string readToEnd(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

mode_t kindOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

using OutputFile = ScratchFolder;

TEST_F(OutputFile, FilesAreReplacedAndLinksKeptAndFollowed) {
    const fs::path file = m_folder / "scan.json";
    std::ofstream(file) << "an older, longer file that must go away\n";
    ::chmod(file.c_str(), 0640);
    const fs::path link = m_folder / "latest.json";
    fs::create_symlink("scan.json", link);
    const fs::path dangling = m_folder / "next.json";
    fs::create_symlink("made-by-the-link.json", dangling);

    struct Case {
        fs::path written;
        fs::path holder;
    };
    const Case cases[] = {
        {m_folder / "new.json", m_folder / "new.json"},
        {file, file},
        {link, file},
        {dangling, m_folder / "made-by-the-link.json"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(writeOutputFile(c.written.string(), "[]\n"), 0) << c.written;
        EXPECT_EQ(readAll(c.holder), "[]\n") << c.written;
        EXPECT_EQ(kindOf(c.holder), S_IFREG) << c.written;
    }
    EXPECT_EQ(kindOf(link), S_IFLNK);
    EXPECT_EQ(kindOf(dangling), S_IFLNK);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No temporary file is left: the four targets and the two links.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 5);
    EXPECT_EQ(writeOutputFile(m_folder.string(), "x"), EISDIR);
}

TEST_F(OutputFile, DevicesFifosSocketsAndDescriptorsAreWrittenInPlace) {
    // A FIFO, with its reader.
    const fs::path fifo = m_folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string fromFifo;
    std::thread reader([&] { fromFifo = readAll(fifo); });
    EXPECT_EQ(writeOutputFile(fifo.string(), "through the fifo"), 0);
    reader.join();
    EXPECT_EQ(fromFifo, "through the fifo");
    EXPECT_EQ(kindOf(fifo), S_IFIFO);

    // A listening Unix socket.
    const fs::path socketPath = m_folder / "socket";
    const BoundSocket listener(socketPath, BoundSocket::Mode::listening);
    ASSERT_TRUE(listener.bound());
    std::string fromSocket;
    std::thread acceptor([&] {
        const int peer = ::accept(listener.fd(), nullptr, nullptr);
        fromSocket = readToEnd(peer);
        ::close(peer);
    });
    EXPECT_EQ(writeOutputFile(socketPath.string(), "through the socket"), 0);
    acceptor.join();
    EXPECT_EQ(fromSocket, "through the socket");
    EXPECT_EQ(kindOf(socketPath), S_IFSOCK);

    // This process's own descriptor, as /dev/stdout would be: a pipe here.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_EQ(writeOutputFile("/dev/fd/" + std::to_string(ends[1]), "through the pipe"), 0);
    ::close(ends[1]);
    EXPECT_EQ(readToEnd(ends[0]), "through the pipe");
    ::close(ends[0]);

    // Character devices: our own nodes where we may make them (root), else the system's,
    // but only where this process could never replace them, even through a fault.
    fs::path null = m_folder / "null", full = m_folder / "full";
    if (::mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0 ||
        ::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
        if (::access("/dev", W_OK) == 0) {
            GTEST_SKIP() << "cannot make device nodes, and /dev is writable";
        }
        null = "/dev/null";
        full = "/dev/full";
    }
    EXPECT_EQ(writeOutputFile(null.string(), "gone"), 0);
    EXPECT_EQ(writeOutputFile(full.string(), "no room"), ENOSPC);
    EXPECT_EQ(kindOf(null), S_IFCHR);
    EXPECT_EQ(kindOf(full), S_IFCHR);
}

// Where only a file may be written, nothing else is opened: a FIFO without a reader would
// block the writer for good, so a reader is let in only after the refusal is due.
TEST_F(OutputFile, OnlyFilesAreWrittenWhereOnlyFilesMayBe) {
    using Reason = FileWriteFailure::Reason;
    const fs::path fifo = m_folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path socketPath = m_folder / "socket";
    const BoundSocket listener(socketPath, BoundSocket::Mode::listening);
    ASSERT_TRUE(listener.bound());
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);

    struct Case {
        std::string path;
        Reason reason;
        int error = 0;
    };
    const Case refused[] = {
        {fifo.string(), Reason::notRegularFile},
        {"/dev/null", Reason::notRegularFile},
        {"/dev/fd/" + std::to_string(ends[1]), Reason::notRegularFile},
        {"/dev/stdout", Reason::notRegularFile},
        {socketPath.string(), Reason::socket},
        {m_folder.string(), Reason::system, EISDIR},
        {(m_folder / "missing" / "x").string(), Reason::system, ENOENT},
    };
    std::atomic<bool> refusing = true;
    std::thread watchdog([&] {
        // A write stuck in open() is let go after a while, and fails the case.
        for (int i = 0; i < 1000 && refusing; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (refusing) {
            const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ::close(fd);
        }
    });
    for (const auto& c : refused) {
        const auto failure = writeRegularFile(c.path, "not here");
        EXPECT_TRUE(failure && failure->reason == c.reason && failure->error == c.error) << c.path;
        // A name in a missing folder is a new name until the write finds no folder.
        const auto before = regularFileRefusal(c.path);
        EXPECT_EQ(before && before->reason == c.reason, c.error != ENOENT) << c.path;
    }
    refusing = false;
    watchdog.join();
    ::close(ends[1]);
    EXPECT_EQ(readToEnd(ends[0]), "");
    ::close(ends[0]);
    EXPECT_EQ(kindOf(fifo), S_IFIFO);
    EXPECT_EQ(kindOf(socketPath), S_IFSOCK);

    // Files are written as the command line writes them, links kept and followed.
    const fs::path file = m_folder / "scan.json";
    std::ofstream(file) << "an older, longer file that must go away\n";
    const fs::path link = m_folder / "latest.json";
    fs::create_symlink("scan.json", link);
    const fs::path dangling = m_folder / "next.json";
    fs::create_symlink("made-by-the-link.json", dangling);
    for (const auto& [written, holder] :
         {std::pair{m_folder / "new.json", m_folder / "new.json"}, std::pair{file, file},
          std::pair{link, file}, std::pair{dangling, m_folder / "made-by-the-link.json"}}) {
        EXPECT_FALSE(regularFileRefusal(written.string())) << written;
        EXPECT_FALSE(writeRegularFile(written.string(), "[]\n")) << written;
        EXPECT_EQ(readAll(holder), "[]\n") << written;
        EXPECT_EQ(kindOf(holder), S_IFREG) << written;
    }
    EXPECT_EQ(kindOf(link), S_IFLNK);
    EXPECT_EQ(kindOf(dangling), S_IFLNK);
}

} // namespace
} // namespace quarry
