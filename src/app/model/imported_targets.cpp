#include "app/model/imported_targets.h"

namespace quarry {

Result<ImportedTargets, TargetFileParser::ParseError>
ImportedTargets::load(const std::filesystem::path& file, std::stop_token stop) {
    // Only regular files: a FIFO or a device could hold the reading thread for good (the command
    // line reads them). A list cut to what a scan covers is kept as it is: the rest is not read.
    auto parsed = TargetFileParser::parse(file, TargetFileParser::Sources::regularFilesOnly,
                                          TargetFileParser::PastTheCut::stop, std::move(stop));
    if (!parsed) {
        return unexpected(parsed.error());
    }
    if (parsed->targets.empty()) {
        return unexpected(TargetFileParser::ParseError::noTargets());
    }
    return ImportedTargets{file, std::move(parsed->targets), parsed->invalidLineCount,
                           parsed->cutAtLine};
}

} // namespace quarry
