#include "app/model/imported_targets.h"

namespace quarry {

Result<ImportedTargets, TargetFileParser::ParseError>
ImportedTargets::load(const std::filesystem::path& file, std::stop_token stop) {
    // Only regular files: a FIFO or a device could hold the reading thread for good (the command
    // line reads them).
    auto parsed =
        TargetFileParser::parse(file, TargetFileParser::Sources::regularFilesOnly, std::move(stop));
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
