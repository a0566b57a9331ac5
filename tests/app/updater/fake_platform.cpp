#include "fake_platform.h"

#include "app/updater/bundle_signature.h"

namespace quarry::test {

KettleUpdater::Platform fakePlatform(const std::filesystem::path& installed,
                                     const std::filesystem::path& temporaryRoot,
                                     const std::string& privateKeyPem,
                                     std::vector<relaunch_helper::Request>& spawned,
                                     int& terminations) {
    auto platform = KettleUpdater::defaultPlatform();
    platform.environment = [] { return Environment{}; };
    platform.infoDictionary = [] { return std::optional<nlohmann::json>(); };
    platform.bundlePath = installed;
    platform.trustedPublicKey.reset();
    if (!privateKeyPem.empty()) {
        platform.trustedPublicKey = bundle_signature::publicKeyOfPrivateKey(privateKeyPem);
    }
    platform.temporaryRoot = temporaryRoot;
    platform.spawnRelaunch = [&spawned](const relaunch_helper::Request& request) {
        spawned.push_back(request);
        return std::optional<std::string>();
    };
    platform.terminate = [&terminations] { ++terminations; };
    return platform;
}

} // namespace quarry::test
