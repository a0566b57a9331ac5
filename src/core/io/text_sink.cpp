#include "core/io/text_sink.h"

#include <cerrno>
#include <unistd.h>

namespace quarry {

int FdSink::write(std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(m_fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

} // namespace quarry
