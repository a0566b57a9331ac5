#pragma once

#include <string_view>

namespace quarry {

// Where the command line writes text: standard output, standard error, or a test's buffer.
class TextSink {
public:
    virtual ~TextSink() = default;
    // Writes all of `text`; returns 0, or the errno value that stopped the write.
    [[nodiscard]] virtual int write(std::string_view text) = 0;
};

// Writes straight to a file descriptor, so nothing is left in a buffer when the process ends
// and a closed pipe shows up as EPIPE on the write that hit it (SIGPIPE must be ignored).
class FdSink final : public TextSink {
public:
    explicit FdSink(int fd) : m_fd(fd) {}
    [[nodiscard]] int write(std::string_view text) override;

private:
    int m_fd;
};

} // namespace quarry
