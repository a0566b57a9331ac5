#include "core/probes/command_runner.h"

#include "core/probes/system_tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace quarry {
namespace {

using namespace std::chrono_literals;

CommandRunner::Outcome runFor(const std::string& tool, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds timeout) {
    CommandRunner runner;
    return runner.run(systemTool(tool), arguments, timeout, [] { return std::string("late"); });
}

TEST(CommandRunner, ReadsTheOutputAndTheExitStatus) {
    const auto outcome = runFor("sh", {"-c", "echo neighbours; exit 3"}, 5s);
    EXPECT_FALSE(outcome.stopReason);
    EXPECT_FALSE(outcome.startError);
    EXPECT_EQ(outcome.output, "neighbours\n");
    EXPECT_EQ(outcome.status, 3);
}

TEST(CommandRunner, TimeOutHoldsAfterTheToolClosesItsOutput) {
    // The tool closes its output at once and keeps running: the end of the output is not the
    // end of the tool.
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = runFor("sh", {"-c", "exec >&-; exec sleep 5"}, 300ms);
    EXPECT_EQ(outcome.stopReason, "late");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s) << "the tool was waited out";
}

TEST(CommandRunner, TheToolInheritsNoDescriptorBeyondTheStandardThree) {
    // A probe socket opened without close-on-exec.
    const int socketFd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(socketFd, 3);
    const auto outcome = runFor("test", {"-e", "/proc/self/fd/" + std::to_string(socketFd)}, 5s);
    close(socketFd);
    ASSERT_FALSE(outcome.startError);
    EXPECT_EQ(outcome.status, 1) << "the tool holds descriptor " << socketFd;
}

} // namespace
} // namespace quarry
