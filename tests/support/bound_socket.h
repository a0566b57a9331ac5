#pragma once

#include <filesystem>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quarry {

// A Unix socket bound at a path for the life of the object, as a running service leaves one:
// a file of its own kind that open() cannot open. A listening one also takes connections.
class BoundSocket {
public:
    enum class Mode { bound, listening };

    explicit BoundSocket(const std::filesystem::path& path, Mode mode = Mode::bound)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        m_bound = m_fd >= 0 &&
                  ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  (mode == Mode::bound || ::listen(m_fd, 1) == 0);
    }
    ~BoundSocket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    bool bound() const { return m_bound; }
    int fd() const { return m_fd; }

private:
    int m_fd;
    bool m_bound = false;
};

} // namespace quarry
