// A target list imported from a file (text or CSV).
#include "core/model/target_file_parser.h"

#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarry;
    static const auto file = fuzz::scratchFolder() / "targets.txt";
    const auto bytes = fuzz::bytesOf(data, size);
    (void)TargetFileParser::parseText(bytes);
    fuzz::writeFile(file, bytes);
    (void)TargetFileParser::parse(file);
    return 0;
}
