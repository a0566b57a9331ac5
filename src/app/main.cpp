#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_version.h"
#include "core/model/localization.h"

int main(int argc, char** argv) {
    // A closed pipe must end a write with EPIPE, never the process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> arguments(argv, argv + argc);

    // The language is settled before any text is made.
    quarry::Localization::current();
    quarry::AppVersion::runIfRequested(arguments);

    // No other launch mode exists yet: say what this is.
    std::puts(quarry::AppVersion::current().line().c_str());
    return 0;
}
