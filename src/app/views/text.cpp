#include "app/views/text.h"

#include "core/model/localization.h"

namespace quarry {

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString localized(std::string_view french, std::string_view english) {
    return qtext(L(french, english));
}

} // namespace quarry
