#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quarry::test {

// Runs `body` in a forked copy of the test process and gives back the text it returned, so that
// it may change what is process-wide (user, current folder, resource limits) without touching
// the tests that follow. A child that throws or does not end normally gives a text saying so.
std::string textFromChild(const std::function<std::string()>& body);

// Runs `check` in a child process as the unprivileged user "nobody" (65534) when the tests run
// as root, where file permissions would not bite; as the current user otherwise. `workspace` is
// handed to that user first, so the check can make its files there (the folders above it must
// let others through). The check's complaint, empty when all was well; a child that cannot run
// complains too. Nothing when the check cannot run where permissions bite: as root of a user
// namespace that maps no other user.
std::optional<std::string> complaintAsUnprivilegedUser(const std::filesystem::path& workspace,
                                                       const std::function<std::string()>& check);

} // namespace quarry::test
