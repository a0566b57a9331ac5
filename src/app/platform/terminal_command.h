#pragma once

#include "core/model/localization.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// The command that runs a script in the user's terminal emulator: Debian's
// x-terminal-emulator alternative, else the program named by $TERMINAL, each given "-e" and the
// script as separate arguments (no shell in between). Nothing when neither is found.
struct TerminalCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;

    // Finds a program by name on the PATH (an absolute name as it stands).
    using FindExecutable = std::function<std::optional<std::filesystem::path>(const std::string&)>;

    static std::optional<TerminalCommand> forScript(const std::filesystem::path& script,
                                                    const Environment& environment,
                                                    const FindExecutable& findExecutable);

    friend bool operator==(const TerminalCommand&, const TerminalCommand&) = default;
};

} // namespace quarry
