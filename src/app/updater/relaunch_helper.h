#pragma once

#include <optional>
#include <string>

// The script that replaces the installed bundle once the application has quit. Its text never
// changes: every path reaches it through its environment. It waits for the quitting process,
// copies the new bundle next to the old one, swaps the two with renames (putting the old one
// back when the new one cannot take its place or has no executable), starts the new copy
// detached and removes the old copy and the temporary folder. Failures go to a log file.
namespace quarry::relaunch_helper {

struct Request {
    std::string newApp;  // NEW_APP: the verified new bundle
    std::string dest;    // DEST: the installed bundle to replace
    std::string tempDir; // TEMP_DIR: the update's temporary folder, removed at the end
    std::string logFile; // UPDATE_LOG: where failures are written
    long parentPid = 0;  // PARENT_PID: the process to wait for
};

const std::string& script();

// The default log: $XDG_CACHE_HOME/Quarrymap/update.log, else ~/.cache/Quarrymap/update.log.
std::string defaultLogFile();

// Starts /bin/sh with the script, detached, and returns without waiting. Nothing on success,
// else the reason the process could not start.
std::optional<std::string> spawn(const Request& request);

} // namespace quarry::relaunch_helper
