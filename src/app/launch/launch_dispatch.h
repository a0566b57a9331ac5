#pragma once

#include "core/model/localization.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

// What the process becomes, decided from its arguments before any Qt application object exists:
// a QApplication on xcb aborts without a display, so the headless modes must never make one.
struct LaunchMode {
    enum class Kind {
        window,
        selfTest,
        scan,
        snapshot,
    };
    Kind kind = Kind::window;
    std::vector<std::string> scanArguments; // scan: every argument after the first "--scan"
    std::string snapshotPath;               // snapshot
    std::string snapshotView;               // snapshot

    friend bool operator==(const LaunchMode&, const LaunchMode&) = default;
};

// The launch dispatch. "--version" is handled before it (AppVersion::runIfRequested); the rest
// is matched exactly, case-sensitively and on whole arguments, in the order self-test, scan,
// snapshot, window.
class LaunchDispatch {
public:
    static constexpr std::string_view defaultSnapshotPath = "/tmp/quarrymap.png";
    static constexpr std::string_view defaultSnapshotView = "results";

    // `launchArguments` leave out the program path.
    static LaunchMode decide(const std::vector<std::string>& launchArguments);

    // The first argument that is neither an option nor an option's value: "--lang",
    // "-AppleLanguage", "-AppleLanguages" and "--view" take the next argument with them; any
    // other argument beginning with "-" is skipped alone.
    static std::optional<std::string>
    firstPositionalArgument(const std::vector<std::string>& launchArguments);

    // The saved scan named on the command line: the first positional argument with a leading
    // "~" expanded to `home` and a relative path taken from `workingDirectory`, whether or not
    // something exists there (opening it says what is wrong).
    static std::optional<std::filesystem::path>
    documentToOpen(const std::vector<std::string>& launchArguments,
                   const std::filesystem::path& home,
                   const std::filesystem::path& workingDirectory);

    // Whether a window can be shown: an X11 or Wayland display is named, or Qt is told to use a
    // platform that needs none (offscreen, minimal).
    static bool hasDisplay(const Environment& environment);
    // The one line said when it cannot, in the current language.
    static std::string noDisplayMessage();
};

} // namespace quarry
