#pragma once

#include <QUrl>

#include <filesystem>
#include <memory>

namespace quarry {

// Hands URLs and files to the applications the desktop chose for them, and starts scripts in
// the user's terminal. The real one (the desktop's handlers, x-terminal-emulator) lives with the
// widgets; tests record what was opened and choose which handlers exist.
class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    // Whether some application is registered for the URL's scheme (for a file URL: for the
    // file's type).
    virtual bool hasApplication(const QUrl& url) = 0;
    // Gives the URL to its application; false when it could not be started.
    virtual bool open(const QUrl& url) = 0;
    // Whether a terminal emulator can be started.
    virtual bool hasTerminal() = 0;
    // Runs an executable script in a new terminal window; false when no terminal started.
    virtual bool runInTerminal(const std::filesystem::path& script) = 0;

    // An opener for headless runs: nothing has an application, nothing is started.
    static std::shared_ptr<SystemOpener> none();
};

} // namespace quarry
