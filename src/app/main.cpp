#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/headless/headless_scan.h"
#include "app/launch/launch_dispatch.h"
#include "app/launch/standard_descriptors.h"
#include "app/platform/freed_memory.h"
#include "app/updater/app_version.h"
#include "app/updater/relaunch_helper.h"
#include "app/views/offscreen/headless_modes.h"
#include "app/views/window/window_application.h"
#include "core/io/text_sink.h"
#include "core/model/json_preferences_store.h"
#include "core/model/localization.h"

int main(int argc, char** argv) {
    // Before anything opens a descriptor: a closed 1 must never become a socket.
    quarry::reopenClosedStandardDescriptors();
    // A closed pipe must end a write with EPIPE, never the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any list grows: a million hosts replaced as a whole leave their keys, indexes and
    // positions behind in blocks of megabytes, which the allocator would otherwise keep.
    quarry::FreedMemory::giveLargeBlocksBackAtOnce();
    const std::vector<std::string> arguments(argv, argv + argc);
    // Started by the updater once the window has quit: replaces the bundle, nothing else.
    if (arguments.size() == 2 && arguments[1] == quarry::relaunch_helper::modeArgument) {
        return quarry::relaunch_helper::runFromEnvironment();
    }

    // Every mode is chosen here, before any Qt application object exists: the headless ones
    // must work without a display.
    const std::vector<std::string> launchArguments(arguments.begin() + (arguments.empty() ? 0 : 1),
                                                   arguments.end());
    const auto mode = quarry::LaunchDispatch::decide(launchArguments);
    // The language is settled before any text is made. The headless modes read no stored
    // language: their results never depend on the user's settings.
    std::shared_ptr<quarry::PreferencesStore> preferences;
    if (mode.kind == quarry::LaunchMode::Kind::selfTest ||
        mode.kind == quarry::LaunchMode::Kind::snapshot) {
        quarry::Localization::current();
    } else {
        preferences = std::make_shared<quarry::JsonPreferencesStore>(
            quarry::JsonPreferencesStore::defaultPath());
        quarry::Localization::start(*preferences);
    }
    quarry::AppVersion::runIfRequested(arguments);
    switch (mode.kind) {
    case quarry::LaunchMode::Kind::scan: {
        quarry::FdSink out(STDOUT_FILENO);
        quarry::FdSink err(STDERR_FILENO);
        int code = quarry::runHeadlessScan(mode.scanArguments, out, err);
        // Process-wide engine objects (the pinger's receive thread, the resolver pool) may
        // still run threads: end without static destructors or atexit handlers, so nothing is
        // torn down under a live thread. The command wrote through unbuffered descriptors and
        // synced its output file, so nothing is left to flush but stdio, done here.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    case quarry::LaunchMode::Kind::selfTest:
    case quarry::LaunchMode::Kind::snapshot: {
        const int code =
            mode.kind == quarry::LaunchMode::Kind::selfTest
                ? quarry::runSelfTestMode(argc, argv)
                : quarry::runSnapshotMode(argc, argv, mode.snapshotPath, mode.snapshotView);
        // As for --scan: the pinger's thread may still run.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    case quarry::LaunchMode::Kind::window:
        break;
    }
    return quarry::runWindowApplication(argc, argv, arguments, std::move(preferences));
}
