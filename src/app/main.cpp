#include <csignal>
#include <cstdio>

#include "core/build_info.h"

int main(int argc, char** argv) {
    // A closed pipe must end a write with EPIPE, never the process.
    std::signal(SIGPIPE, SIG_IGN);
    (void)argc;
    (void)argv;
    std::printf("Quarrymap %s\n", quarry::build_info::kVersion);
    return 0;
}
