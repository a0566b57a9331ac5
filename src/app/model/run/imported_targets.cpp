#include "app/model/run/imported_targets.h"

#include "core/text/count_text.h"
#include "core/model/localization.h"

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

std::string listCutMessage(int cutAtLine) {
    const std::string line = Format::grouped(cutAtLine);
    // The line holds the first address not kept, maybe after some that were.
    return L("La liste compte plus de 65\u00A0536 adresses, le plus qu'un scan couvre : les "
             "65\u00A0536 premières sont gardées, et la lecture s'est arrêtée à la ligne " +
                 line + " ; la suite n'a pas été lue.",
             "The list holds more than 65,536 addresses, the most one scan covers: the first "
             "65,536 were kept, and reading stopped at line " +
                 line + "; the rest was not read.");
}

} // namespace quarry
