// signature.json of a downloaded bundle: read before any signature is checked.
#include "app/updater/bundle_signature.h"

#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarry;
    static const auto bundle = [] {
        const auto folder = fuzz::scratchFolder() / "Quarrymap.app";
        fuzz::writeFile(folder / "bin" / "quarrymap", "#!/bin/sh\n");
        fuzz::writeFile(folder / "bundle.json", "{}");
        return folder;
    }();
    fuzz::writeFile(bundle / bundle_signature::fileName, fuzz::bytesOf(data, size));
    (void)bundle_signature::verify(bundle);
    return 0;
}
