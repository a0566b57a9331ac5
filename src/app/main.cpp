#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app_version.h"
#include "app/cli/headless_scan.h"
#include "app/cli/standard_descriptors.h"
#include "app/cli/text_sink.h"
#include "core/model/localization.h"

int main(int argc, char** argv) {
    // Before anything opens a descriptor: a closed 1 must never become a socket.
    quarry::reopenClosedStandardDescriptors();
    // A closed pipe must end a write with EPIPE, never the process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> arguments(argv, argv + argc);

    // The language is settled before any text is made.
    quarry::Localization::current();
    quarry::AppVersion::runIfRequested(arguments);

    // Headless: no Qt application object, no display.
    auto scan = std::find(arguments.begin(), arguments.end(), "--scan");
    if (scan != arguments.end()) {
        const std::vector<std::string> scanArguments(scan + 1, arguments.end());
        quarry::FdSink out(STDOUT_FILENO);
        quarry::FdSink err(STDERR_FILENO);
        int code = quarry::runHeadlessScan(scanArguments, out, err);
        // Process-wide engine objects (the pinger's receive thread, the resolver pool) may
        // still run threads: end without static destructors or atexit handlers, so nothing is
        // torn down under a live thread. The command wrote through unbuffered descriptors and
        // synced its output file, so nothing is left to flush but stdio, done here.
        std::fflush(nullptr);
        std::_Exit(code);
    }

    // No other launch mode exists yet: say what this is.
    std::puts(quarry::AppVersion::current().line().c_str());
    return 0;
}
