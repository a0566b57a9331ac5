#include "app/platform/terminal_command.h"

namespace quarry {

std::optional<TerminalCommand> TerminalCommand::forScript(const std::filesystem::path& script,
                                                          const Environment& environment,
                                                          const FindExecutable& findExecutable) {
    std::vector<std::string> candidates{"x-terminal-emulator"};
    if (const auto chosen = environment.find("TERMINAL");
        chosen != environment.end() && !chosen->second.empty()) {
        candidates.push_back(chosen->second);
    }
    for (const auto& name : candidates) {
        if (auto program = findExecutable(name)) {
            return TerminalCommand{std::move(*program), {"-e", script.string()}};
        }
    }
    return std::nullopt;
}

} // namespace quarry
