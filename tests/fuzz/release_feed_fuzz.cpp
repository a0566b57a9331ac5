// The hosting service's description of its latest release.
#include "app/updater/release_reader.h"

#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarry;
    const auto release = release_reader::parseGitHubRelease(fuzz::bytesOf(data, size));
    if (release) {
        (void)release_reader::isNewerVersion(release->version, release->build, "0.9.0",
                                             std::nullopt);
        (void)release->notes();
    }
    return 0;
}
