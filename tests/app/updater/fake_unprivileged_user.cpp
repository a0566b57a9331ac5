#include "fake_unprivileged_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace quarry::test {

namespace {

constexpr uid_t kNobody = 65534;

void writeAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace

std::optional<std::string> complaintAsUnprivilegedUser(const std::filesystem::path& workspace,
                                                       const std::function<std::string()>& check) {
    const bool root = ::geteuid() == 0;
    if (root && ::chown(workspace.c_str(), kNobody, kNobody) != 0) {
        return std::nullopt; // no such user here
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string complaint;
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                     ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            complaint = "cannot become nobody";
        } else {
            // Nothing may leave this child but its complaint: it is a copy of the test process.
            try {
                complaint = check();
            } catch (const std::exception& e) {
                complaint = std::string("exception: ") + e.what();
            } catch (...) {
                complaint = "exception";
            }
        }
        writeAll(channel[1], complaint);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string complaint;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        complaint.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return "the child did not end normally";
    }
    return complaint;
}

} // namespace quarry::test
