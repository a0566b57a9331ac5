#include "app/platform/terminal_command.h"

#include <gtest/gtest.h>

#include <set>

namespace quarry {
namespace {

TEST(TerminalCommand, DebianAlternativeFirstThenTheUsersTerminal) {
    struct Case {
        const char* name;
        std::set<std::string> installed;
        Environment environment;
        std::optional<std::string> program;
    };
    const std::vector<Case> cases{
        {"alternative", {"x-terminal-emulator", "kitty"}, {{"TERMINAL", "kitty"}},
         "/usr/bin/x-terminal-emulator"},
        {"$TERMINAL", {"kitty"}, {{"TERMINAL", "kitty"}}, "/usr/bin/kitty"},
        {"$TERMINAL not installed", {"xterm"}, {{"TERMINAL", "kitty"}}, std::nullopt},
        {"empty $TERMINAL", {""}, {{"TERMINAL", ""}}, std::nullopt},
        {"none", {}, {}, std::nullopt},
    };
    const std::filesystem::path script = "/home/u/.cache/Quarrymap/ssh-10.0.0.5.command";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto command = TerminalCommand::forScript(
            script, c.environment,
            [&](const std::string& name) -> std::optional<std::filesystem::path> {
                if (!c.installed.contains(name)) {
                    return std::nullopt;
                }
                return std::filesystem::path("/usr/bin") / name;
            });
        ASSERT_EQ(command.has_value(), c.program.has_value());
        if (command) {
            EXPECT_EQ(command->program, *c.program);
            // The script is one argument of its own, never part of a shell line.
            EXPECT_EQ(command->arguments, (std::vector<std::string>{"-e", script.string()}));
        }
    }
}

} // namespace
} // namespace quarry
