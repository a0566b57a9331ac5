// A target list imported from a file (text or CSV), read whole and in pieces as a pipe gives it:
// both must read the same list.
#include "core/model/target_file_parser.h"
#include "core/model/target_list_reader.h"

#include <cstdlib>

#include "fuzz_files.h"

namespace {

bool sameList(const quarry::TargetFileParser::Result& a,
              const quarry::TargetFileParser::Result& b) {
    return a.targets == b.targets && a.invalidLines == b.invalidLines &&
           a.invalidLineCount == b.invalidLineCount && a.parsedTokenCount == b.parsedTokenCount &&
           a.cutAtLine == b.cutAtLine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarry;
    static const auto file = fuzz::scratchFolder() / "targets.txt";
    const auto bytes = fuzz::bytesOf(data, size);
    const auto whole = TargetFileParser::parseText(bytes);

    // Pieces of 1 to 16 bytes, so that they end inside breaks, entries and characters.
    const std::size_t piece = size > 0 ? data[0] % 16 + 1 : 1;
    TargetListReader reader;
    for (std::size_t start = 0; start < bytes.size() && reader.wantsMore(); start += piece) {
        reader.feed(std::string_view(bytes).substr(start, piece));
    }
    if (!sameList(reader.finish(), whole)) {
        std::abort();
    }

    fuzz::writeFile(file, bytes);
    (void)TargetFileParser::parse(file);
    return 0;
}
