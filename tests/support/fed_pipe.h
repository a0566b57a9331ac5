#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quarry {

// A pipe that a thread fills, as a program piped into ours would: it writes the pieces
// `nextPiece` gives until one is empty or the reader has gone (EPIPE; the test main ignores
// SIGPIPE). The reader opens path(), as `--input /dev/stdin` opens a pipe; what was written
// tells how far it read. With `oneReadEach`, a piece is written only once the pipe is empty
// again, so that a reader blocked in read() gets each piece by itself.
class FedPipe {
public:
    explicit FedPipe(std::function<std::string()> nextPiece, bool oneReadEach = false) {
        int ends[2];
        m_open = ::pipe2(ends, O_CLOEXEC) == 0;
        if (!m_open) {
            return;
        }
        m_read = ends[0];
        m_write = ends[1];
        m_writer = std::thread([this, next = std::move(nextPiece), oneReadEach] {
            while (!m_closing) {
                const std::string piece = next();
                if (piece.empty() || !writeAll(piece)) {
                    break;
                }
                while (oneReadEach && !m_closing && bytesInPipe() > 0) {
                    std::this_thread::yield();
                }
            }
            ::close(m_write);
        });
    }
    ~FedPipe() { closeReadEnd(); }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;

    bool open() const { return m_open; }
    std::string path() const { return "/dev/fd/" + std::to_string(m_read); }

    // Ends the reading side, waits for the writer to give up and returns what it wrote.
    std::uint64_t closeReadEnd() {
        if (m_writer.joinable()) {
            m_closing = true;
            ::close(m_read);
            m_writer.join();
        }
        return m_written;
    }

private:
    bool writeAll(const std::string& piece) {
        std::size_t done = 0;
        while (done < piece.size()) {
            const ssize_t n = ::write(m_write, piece.data() + done, piece.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
            m_written += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    int bytesInPipe() const {
        int count = 0;
        return ::ioctl(m_read, FIONREAD, &count) == 0 ? count : 0;
    }

    bool m_open = false;
    int m_read = -1;
    int m_write = -1;
    std::atomic<bool> m_closing{false};
    std::atomic<std::uint64_t> m_written{0};
    std::thread m_writer;
};

// Pieces of about 64 KiB of one address a line, 10.0.0.0 first and each the next, for `atMost`
// bytes in all: far more addresses than a scan covers.
inline std::function<std::string()> consecutiveAddressLines(std::uint64_t atMost) {
    return [atMost, given = std::uint64_t{0}, next = std::uint32_t{0x0A000000}]() mutable {
        std::string piece;
        while (piece.size() < 64 * 1024 && given + piece.size() + 16 <= atMost) {
            piece += std::to_string(next >> 24) + '.' + std::to_string((next >> 16) & 255) + '.' +
                     std::to_string((next >> 8) & 255) + '.' + std::to_string(next & 255) + '\n';
            ++next;
        }
        given += piece.size();
        return piece;
    };
}

} // namespace quarry
