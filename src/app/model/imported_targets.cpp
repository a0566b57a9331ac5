#include "app/model/imported_targets.h"

namespace quarry {

Result<ImportedTargets, TargetFileParser::ParseError>
ImportedTargets::load(const std::filesystem::path& file) {
    // Read on the window's thread: a FIFO or a device could hold it (the command line reads them).
    auto parsed = TargetFileParser::parse(file, TargetFileParser::Sources::regularFilesOnly);
    if (!parsed) {
        return unexpected(parsed.error());
    }
    if (parsed->targets.empty()) {
        return unexpected(TargetFileParser::ParseError::noTargets());
    }
    return ImportedTargets{file, std::move(parsed->targets), parsed->invalidLineCount};
}

} // namespace quarry
