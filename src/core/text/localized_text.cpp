#include "core/text/localized_text.h"

namespace quarry {

std::string L(std::string_view french, std::string_view english) {
    return std::string(textsInEnglish() ? english : french);
}

} // namespace quarry
