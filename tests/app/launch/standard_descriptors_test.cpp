#include "app/launch/standard_descriptors.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarry {
namespace {

bool isDevNull(int fd) {
    struct stat of {
    }, null{};
    return ::fstat(fd, &of) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(of.st_mode) &&
           of.st_rdev == null.st_rdev;
}

// In a child process, so this test's own descriptors stay as they are.
TEST(StandardDescriptors, ClosedOnesPointAtDevNullSoSocketsNeverTakeThem) {
    for (int closed : {0b111, 0b010, 0b101}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int fd = 0; fd <= 2; ++fd) {
                if (closed & (1 << fd)) {
                    ::close(fd);
                }
            }
            if (!reopenClosedStandardDescriptors()) {
                ::_exit(1);
            }
            const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
            for (int fd = 0; fd <= 2; ++fd) {
                if ((closed & (1 << fd)) && !isDevNull(fd)) {
                    ::_exit(2);
                }
            }
            ::_exit(socket > 2 ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "closed mask " << closed;
    }
}

} // namespace
} // namespace quarry
