#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/updater/kettle_updater.h"

namespace quarry::test {

// A platform for an updater under test: an empty environment and no info dictionary; it
// installs over `installed`, stages under `temporaryRoot`, trusts the public key of
// `privateKeyPem` (no key when empty), and records the relaunch it would start and the quit it
// would ask for instead of doing either.
KettleUpdater::Platform fakePlatform(const std::filesystem::path& installed,
                                     const std::filesystem::path& temporaryRoot,
                                     const std::string& privateKeyPem,
                                     std::vector<relaunch_helper::Request>& spawned,
                                     int& terminations);

} // namespace quarry::test
