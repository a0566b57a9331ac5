#include "app/updater/release_info.h"

#include "core/model/localization.h"
#include "core/text/unicode_text.h"

namespace quarry {

std::string ReleaseInfo::notes() const {
    return notes(Localization::isEnglish());
}

std::string ReleaseInfo::notes(bool english) const {
    const auto own = text::trimWhitespace(english ? notesEN : notesFR);
    if (!own.empty()) {
        return std::string(own);
    }
    return std::string(text::trimWhitespace(english ? notesFR : notesEN));
}

} // namespace quarry
