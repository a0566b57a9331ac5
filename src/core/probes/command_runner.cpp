#include "core/probes/command_runner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quarry {

namespace {

// Whether the child has ended; it is left unreaped.
bool hasExited(pid_t pid) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR)
            return true; // not our child any more: nothing to wait for
    }
    return info.si_pid == pid;
}

// More output than any neighbour or route table prints; the rest is read and dropped.
constexpr std::size_t kMaxOutput = 16u << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    void reset() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

void CommandRunner::cancel(std::string reason) {
    std::lock_guard guard(m_lock);
    if (m_finished)
        return;
    if (!m_failure)
        m_failure = std::move(reason);
    if (m_pid > 0)
        kill(m_pid, SIGKILL);
}

CommandRunner::Outcome CommandRunner::run(const std::string& executable,
                                          const std::vector<std::string>& arguments,
                                          std::chrono::milliseconds timeout,
                                          const std::function<std::string()>& timeoutReason) {
    Outcome outcome;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::lock_guard guard(m_lock);
        m_finished = true;
        outcome.stopReason = m_failure;
        if (!m_failure)
            outcome.startError = std::strerror(errno);
        return outcome;
    }
    FileDescriptor readEnd(pipeFds[0]);
    FileDescriptor writeEnd(pipeFds[1]);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Sockets and files this process opened without close-on-exec stay out of the tool.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The tool starts with default signal handling, whatever this process ignores or blocks.
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    {
        std::lock_guard guard(m_lock);
        if (m_failure) {
            m_finished = true;
            outcome.stopReason = m_failure;
        } else {
            const int error =
                posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
            if (error != 0) {
                m_finished = true;
                outcome.startError = std::strerror(error);
            } else {
                m_pid = pid;
            }
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pid <= 0)
        return outcome;
    writeEnd.reset();

    // Readable once the tool has ended. Called through syscall(): glibc 2.36 declares
    // pidfd_open without C linkage.
    FileDescriptor exitSignal(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    collect(pid, readEnd.get(), exitSignal.get(), timeout, timeoutReason, outcome.output);

    // The run is marked finished before the tool is reaped: until then its process id cannot be
    // given to another process, so a concurrent cancel never signals a stranger.
    std::lock_guard guard(m_lock);
    m_finished = true;
    m_pid = 0;
    outcome.stopReason = m_failure;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.status =
        WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return outcome;
}

void CommandRunner::collect(pid_t pid, int output, int exitSignal,
                            std::chrono::milliseconds timeout,
                            const std::function<std::string()>& timeoutReason, std::string& out) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    // Once stopped, the killed tool ends at once and so does its output, unless something it
    // started still holds the pipe: that is not waited for long.
    std::optional<Clock::time_point> giveUpAt;
    bool outputOpen = true;
    bool exited = false;
    char buffer[8192];
    // The time-out holds until the tool has ended, not only its output.
    while (outputOpen || !exited) {
        const Clock::time_point now = Clock::now();
        if (!giveUpAt) {
            bool stopped = false;
            {
                std::lock_guard guard(m_lock);
                stopped = m_failure.has_value();
            }
            if (!stopped && now >= deadline) {
                cancel(timeoutReason());
                stopped = true;
            }
            if (stopped)
                giveUpAt = now + std::chrono::seconds(1);
        }
        if (giveUpAt && now >= *giveUpAt)
            outputOpen = false;
        exited = exited || hasExited(pid);
        if (!outputOpen && exited)
            break;

        // Without a process descriptor the end of the tool is looked for every 10 ms.
        const auto longest = exited || exitSignal >= 0 ? std::chrono::milliseconds(100)
                                                       : std::chrono::milliseconds(10);
        Clock::duration slice = longest;
        if (const Clock::time_point until = giveUpAt ? *giveUpAt : deadline; now < until)
            slice = std::min<Clock::duration>(slice, until - now);
        std::array<pollfd, 2> entries{};
        nfds_t count = 0;
        if (outputOpen)
            entries[count++] = {output, POLLIN, 0};
        if (!exited && exitSignal >= 0)
            entries[count++] = {exitSignal, POLLIN, 0};
        const int ready =
            poll(entries.data(), count,
                 static_cast<int>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(slice).count() + 1));
        if (ready <= 0 || !outputOpen || entries[0].revents == 0)
            continue;
        const ssize_t n = read(output, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            outputOpen = false; // end of output
            continue;
        }
        if (out.size() < kMaxOutput)
            out.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace quarry
