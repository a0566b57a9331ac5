#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

// Replaces the installed bundle once the application has quit. The program itself does it, run
// again in a helper mode ("quarrymap --install-update") that reads its paths from its
// environment: it waits for the quitting process, copies the new bundle into a folder beside the
// installed one and makes the two trade places in one step (bundle_swap), so that the install
// path never lacks a whole copy. It then starts the new copy detached and removes the old copy
// and the temporary folder. Whatever fails once the application has quit, the old copy is put
// back where needed and started again. Failures go to a log file.
namespace quarry::relaunch_helper {

inline constexpr std::string_view modeArgument = "--install-update";
// The name of every update's temporary folder begins so; the helper removes no other.
inline constexpr std::string_view temporaryFolderPrefix = "QuarrymapUpdate-";
// The descriptors at which the helper finds the install lock and the lock on the temporary
// folder it inherits.
inline constexpr int lockDescriptor = 3;
inline constexpr int folderLockDescriptor = 4;

struct Request {
    std::string program; // the executable to run in helper mode: the running program
    std::string newApp;  // NEW_APP: the verified new bundle
    std::string dest;    // DEST: the installed bundle to replace
    std::string tempDir; // TEMP_DIR: the update's temporary folder, removed at the end
    std::string logFile; // UPDATE_LOG: where failures are written
    long parentPid = 0;  // PARENT_PID: the process to wait for
    int lockHandle = -1; // the install lock held by the caller, handed over; none when -1
    int folderLock = -1; // the temporary folder's lock (install_folder), likewise
};

// The default log: $XDG_CACHE_HOME/Quarrymap/update.log, else ~/.cache/Quarrymap/update.log.
std::string defaultLogFile();

// Starts the helper in a session of its own and returns without waiting: its process id, or
// why it could not start.
Result<long, std::string> spawn(const Request& request);

// The helper mode's whole run, from the variables above; the process's exit status.
int runFromEnvironment();

} // namespace quarry::relaunch_helper
