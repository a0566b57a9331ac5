// The release manifest at a configured address, flat or nested under the bundle identifier.
#include "app/updater/release_reader.h"

#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarry;
    const auto release =
        release_reader::parseManifest(fuzz::bytesOf(data, size), "net.tallowfen.quarrymap");
    if (release) {
        (void)release_reader::isNewerVersion(release->version, release->build, "0.9.0", 12);
        (void)release->notes();
    }
    return 0;
}
