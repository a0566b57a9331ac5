#include "app/updater/relaunch_helper.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/updater/app_bundle.h"
#include "app/updater/bundle_swap.h"
#include "app/updater/tree_removal.h"
#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"
#include "core/text/system_error_text.h"

extern char** environ;

namespace quarry::relaunch_helper {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVariables[] = {"NEW_APP",
                                      "DEST",
                                      "TEMP_DIR",
                                      "UPDATE_LOG",
                                      "PARENT_PID",
                                      "UPDATE_LOCK_FD",
                                      "UPDATE_FOLDER_LOCK_FD"};
constexpr std::chrono::seconds kQuitWait{60};

bool isHelperVariable(std::string_view entry) {
    for (const std::string_view name : kVariables) {
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
            return true;
        }
    }
    return false;
}

// This process's environment without the helper's variables, plus `extra`.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (!isHelperVariable(*entry)) {
            entries.emplace_back(*entry);
        }
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// A descriptor of this process given to the started one at a fixed number.
struct HandOver {
    int descriptor;
    int number;
};

// Starts `program` with `arguments` in a new session, standard streams on the null device and
// the descriptors handed over at their numbers. Its process id, or the errno.
Result<pid_t, int> startDetached(const std::string& program, std::vector<std::string> arguments,
                                 std::vector<std::string> environment,
                                 const std::vector<HandOver>& handOvers) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (const auto& handOver : handOvers) {
        // The copy at the fixed number is not closed on exec, unlike the original.
        posix_spawn_file_actions_adddup2(&actions, handOver.descriptor, handOver.number);
    }
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const auto argv = pointersTo(arguments);
    const auto envp = pointersTo(environment);
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return unexpected(error);
    }
    return pid;
}

class Log {
public:
    explicit Log(std::string file) : m_file(std::move(file)) {}

    void operator()(const std::string& message) const {
        if (m_file.empty()) {
            return;
        }
        std::error_code ignored;
        fs::create_directories(fs::path(m_file).parent_path(), ignored);
        char stamp[32] = {};
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", ::localtime_r(&now, &local));
        std::ofstream(m_file, std::ios::app) << stamp << " update: " << message << '\n';
    }

private:
    std::string m_file;
};

// True once the process has ended (or never existed), false when it still runs after `limit`.
bool waitForExit(long pid, std::chrono::milliseconds limit) {
    if (pid <= 0) {
        return true;
    }
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (handle >= 0) {
        pollfd ready{handle, POLLIN, 0};
        int status = 0;
        do {
            status = ::poll(&ready, 1, static_cast<int>(limit.count()));
        } while (status < 0 && errno == EINTR);
        ::close(handle);
        return status > 0;
    }
    if (errno == ESRCH) {
        return true;
    }
    // Without process descriptors: poll for its existence.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The install lock: the one inherited at the fixed descriptor when it is the lock on the
// bundle's folder, else taken here, waiting for any other install.
Result<bundle_swap::Lock, int> installLock(const fs::path& dest, bool inherited) {
    struct stat held {};
    struct stat folder {};
    if (inherited && ::fstat(lockDescriptor, &held) == 0 &&
        ::stat(dest.parent_path().c_str(), &folder) == 0 && held.st_dev == folder.st_dev &&
        held.st_ino == folder.st_ino) {
        return bundle_swap::Lock::adopt(lockDescriptor);
    }
    return bundle_swap::Lock::acquire(dest);
}

// Copies the verified bundle into a new folder beside `dest`; the folder, or why not.
Result<fs::path, std::string> stageCopy(const fs::path& newApp, const fs::path& dest) {
    const auto stage = bundle_swap::makeStagingFolder(dest);
    if (!stage) {
        return unexpected("cannot make a folder beside " + dest.string() + ": " +
                          std::strerror(stage.error()));
    }
    std::error_code error;
    fs::permissions(*stage, fs::status(newApp, error).permissions() | fs::perms::owner_all, error);
    if (!error) {
        fs::copy(newApp, *stage, fs::copy_options::recursive, error);
    }
    if (error) {
        tree_removal::removeTree(*stage);
        return unexpected("cannot copy " + newApp.string() + " to " + stage->string() + ": " +
                          error.message());
    }
    return *stage;
}

struct Paths {
    fs::path newApp;
    fs::path dest;
    fs::path tempDir;
};

// What a failed installation leaves to start.
enum class Afterwards {
    // The application may still run, or its path is not a bundle: nothing is started.
    nothingToStart,
    // The application has quit: the copy at the install path is started again.
    startInstalled,
};

class Installation {
public:
    Installation(Paths paths, Log log) : m_paths(std::move(paths)), m_log(std::move(log)) {}

    int run(long parentPid, bool lockInherited) {
        const fs::path& dest = m_paths.dest;
        if (dest.extension() != ".app") {
            return failed("refusing to replace " + dest.string() + ": not an application bundle",
                          Afterwards::nothingToStart);
        }
        if (!waitForExit(parentPid, kQuitWait)) {
            return failed("the application did not quit within 60 s; " + dest.string() +
                              " is unchanged",
                          Afterwards::nothingToStart);
        }
        auto lock = installLock(dest, lockInherited);
        if (!lock) {
            return failed("cannot lock the folder of " + dest.string() + ": " +
                              std::strerror(lock.error()),
                          Afterwards::startInstalled);
        }
        bundle_swap::removeLeftovers(dest);
        if (const auto reason = app_bundle::unusableReason(m_paths.newApp)) {
            return failed("the new copy cannot be installed: " + reason->description() + "; " +
                              dest.string() + " is unchanged",
                          Afterwards::startInstalled);
        }
        const auto stage = stageCopy(m_paths.newApp, dest);
        if (!stage) {
            return failed(stage.error() + "; " + dest.string() + " is unchanged",
                          Afterwards::startInstalled);
        }
        if (const int error = bundle_swap::exchange(*stage, dest); error != 0) {
            tree_removal::removeTree(*stage);
            return failed("cannot exchange " + stage->string() + " and " + dest.string() + ": " +
                              std::strerror(error) + "; " + dest.string() + " is unchanged",
                          Afterwards::startInstalled);
        }
        // From here the old copy is at the staging path.
        if (const auto reason = app_bundle::unusableReason(dest)) {
            return putBack(*stage, reason->description());
        }
        if (const auto started = start(dest); !started) {
            return putBack(*stage, std::strerror(started.error()));
        }
        removeOrLog(*stage);
        removeTemporaryFolder();
        return 0;
    }

private:
    Result<pid_t, int> start(const fs::path& bundle) const {
        const std::string program = (bundle / app_bundle::executablePath).string();
        return startDetached(program, {program}, environmentWith({}), {});
    }

    // The new copy could not start: the old one trades places back and starts again.
    int putBack(const fs::path& stage, const std::string& reason) {
        if (const int error = bundle_swap::exchange(stage, m_paths.dest); error != 0) {
            return failed("the new copy could not start (" + reason + ") and " +
                              m_paths.dest.string() + " could not be restored (" +
                              std::strerror(error) + "); the previous copy is at " + stage.string(),
                          Afterwards::startInstalled);
        }
        removeOrLog(stage);
        return failed("the new copy could not start (" + reason + "); " + m_paths.dest.string() +
                          " was restored",
                      Afterwards::startInstalled);
    }

    // Logs, removes the temporary folder and, when asked, starts the copy at the install path
    // again so that a failed update never leaves the user without it.
    int failed(const std::string& message, Afterwards afterwards) {
        m_log(message);
        removeTemporaryFolder();
        if (afterwards == Afterwards::startInstalled &&
            app_bundle::unusableReason(m_paths.dest) == std::nullopt) {
            if (const auto started = start(m_paths.dest); !started) {
                m_log("cannot start " + m_paths.dest.string() + ": " +
                      std::strerror(started.error()));
            }
        }
        return 1;
    }

    // Only a folder the updater made: the path comes from the environment.
    void removeTemporaryFolder() {
        if (m_paths.tempDir.filename().string().starts_with(temporaryFolderPrefix)) {
            removeOrLog(m_paths.tempDir);
        }
    }

    void removeOrLog(const fs::path& path) {
        if (const auto left = tree_removal::removeTree(path)) {
            m_log("cannot remove " + *left);
        }
    }

    Paths m_paths;
    Log m_log;
};

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string defaultLogFile() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(cache).filePath("Quarrymap/update.log").toStdString();
}

Result<long, std::string> spawn(const Request& request) {
    std::vector<std::string> extra{"NEW_APP=" + request.newApp, "DEST=" + request.dest,
                                   "TEMP_DIR=" + request.tempDir, "UPDATE_LOG=" + request.logFile,
                                   "PARENT_PID=" + std::to_string(request.parentPid)};
    std::vector<HandOver> handOvers;
    if (request.lockHandle >= 0) {
        extra.push_back("UPDATE_LOCK_FD=" + std::to_string(lockDescriptor));
        handOvers.push_back({request.lockHandle, lockDescriptor});
    }
    if (request.folderLock >= 0) {
        extra.push_back("UPDATE_FOLDER_LOCK_FD=" + std::to_string(folderLockDescriptor));
        handOvers.push_back({request.folderLock, folderLockDescriptor});
    }
    const auto started =
        startDetached(request.program, {request.program, std::string(modeArgument)},
                      environmentWith(extra), handOvers);
    if (!started) {
        // Shown to the user, unlike the helper's log.
        return unexpected(request.program + ": " + systemErrorText(started.error()));
    }
    return static_cast<long>(*started);
}

int runFromEnvironment() {
    // Its log is read by whoever looks after the machine: English throughout, like the system's
    // reasons in it, whatever the user's language.
    MemoryPreferencesStore noPreferences;
    Localization::set(AppLanguage::en, noPreferences, /*persist=*/false);
    long parentPid = 0;
    const std::string pidText = variable("PARENT_PID");
    std::from_chars(pidText.data(), pidText.data() + pidText.size(), parentPid);
    // Kept until the folder is removed, so that no start takes it for a leftover meanwhile;
    // closed on exec, so that the started copy does not keep it.
    std::optional<bundle_swap::Lock> folderLock;
    if (!variable("UPDATE_FOLDER_LOCK_FD").empty()) {
        folderLock = bundle_swap::Lock::adopt(folderLockDescriptor);
    }
    Installation installation({variable("NEW_APP"), variable("DEST"), variable("TEMP_DIR")},
                              Log(variable("UPDATE_LOG")));
    return installation.run(parentPid, !variable("UPDATE_LOCK_FD").empty());
}

} // namespace quarry::relaunch_helper
