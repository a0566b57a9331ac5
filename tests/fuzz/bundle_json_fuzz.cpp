// bundle.json of the running bundle and of a downloaded one: identifier and version.
#include "app/updater/app_bundle.h"
#include "app/updater/app_version.h"

#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarry;
    static const auto bundle = fuzz::scratchFolder() / "Quarrymap.app";
    fuzz::writeFile(bundle / app_bundle::infoFileName, fuzz::bytesOf(data, size));
    fuzz::writeFile(bundle / app_bundle::executablePath, "#!/bin/sh\n");
    const auto info = app_bundle::readInfo(bundle);
    (void)AppVersion::fromInfo(info ? &*info : nullptr);
    (void)AppVersion::ofExecutableFolder(bundle / "bin");
    return 0;
}
