#include "app/launch/launch_dispatch.h"

#include <algorithm>
#include <array>

namespace quarry {

namespace {

using Arguments = std::vector<std::string>;

Arguments::const_iterator find(const Arguments& arguments, std::string_view word) {
    return std::find(arguments.begin(), arguments.end(), word);
}

// The argument right after the first `word`, if any.
std::optional<std::string> valueAfter(const Arguments& arguments, std::string_view word) {
    auto it = find(arguments, word);
    if (it == arguments.end() || it + 1 == arguments.end()) {
        return std::nullopt;
    }
    return *(it + 1);
}

bool isSet(const Environment& environment, std::string_view key) {
    const auto it = environment.find(key);
    return it != environment.end() && !it->second.empty();
}

} // namespace

LaunchMode LaunchDispatch::decide(const Arguments& launchArguments) {
    LaunchMode mode;
    if (find(launchArguments, "--self-test") != launchArguments.end()) {
        mode.kind = LaunchMode::Kind::selfTest;
        return mode;
    }
    if (auto scan = find(launchArguments, "--scan"); scan != launchArguments.end()) {
        mode.kind = LaunchMode::Kind::scan;
        mode.scanArguments.assign(scan + 1, launchArguments.end());
        return mode;
    }
    if (find(launchArguments, "--snapshot") != launchArguments.end()) {
        mode.kind = LaunchMode::Kind::snapshot;
        const auto path = valueAfter(launchArguments, "--snapshot");
        mode.snapshotPath =
            path && !path->starts_with('-') ? *path : std::string(defaultSnapshotPath);
        // The view name is taken as it stands, even when it looks like an option.
        mode.snapshotView =
            valueAfter(launchArguments, "--view").value_or(std::string(defaultSnapshotView));
        return mode;
    }
    return mode;
}

std::optional<std::string>
LaunchDispatch::firstPositionalArgument(const Arguments& launchArguments) {
    static constexpr std::array<std::string_view, 4> takesValue{"--lang", "-AppleLanguage",
                                                                "-AppleLanguages", "--view"};
    for (std::size_t i = 0; i < launchArguments.size(); ++i) {
        const auto& argument = launchArguments[i];
        if (std::find(takesValue.begin(), takesValue.end(), argument) != takesValue.end()) {
            ++i;
            continue;
        }
        if (argument.starts_with('-')) {
            continue;
        }
        return argument;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path>
LaunchDispatch::documentToOpen(const Arguments& launchArguments, const std::filesystem::path& home,
                               const std::filesystem::path& workingDirectory) {
    const auto argument = firstPositionalArgument(launchArguments);
    if (!argument || argument->empty()) {
        return std::nullopt;
    }
    std::filesystem::path path;
    if (*argument == "~") {
        path = home;
    } else if (argument->starts_with("~/")) {
        path = home / argument->substr(2);
    } else {
        path = *argument;
    }
    if (path.is_relative()) {
        path = workingDirectory / path;
    }
    // Whatever is there, or nothing: the open alert says why a path cannot be opened (missing,
    // a dangling link, a loop of links, a folder), where dropping it would leave the user
    // wondering.
    return path;
}

bool LaunchDispatch::hasDisplay(const Environment& environment) {
    if (isSet(environment, "DISPLAY") || isSet(environment, "WAYLAND_DISPLAY")) {
        return true;
    }
    const auto platform = environment.find("QT_QPA_PLATFORM");
    return platform != environment.end() &&
           (platform->second.starts_with("offscreen") || platform->second.starts_with("minimal"));
}

std::string LaunchDispatch::noDisplayMessage() {
    return L("quarrymap : la fenêtre demande une session graphique (ni DISPLAY ni WAYLAND_DISPLAY "
             "n'est défini) ; pour scanner en ligne de commande : quarrymap --scan PLAGE",
             "quarrymap: the window needs a graphical session (neither DISPLAY nor "
             "WAYLAND_DISPLAY is set); to scan from the command line: quarrymap --scan RANGE");
}

} // namespace quarry
