#include "app/views/chrome/chrome_text.h"

#include "app/views/key_text.h"
#include "core/model/localization.h"

namespace quarry {

QString localized(std::string_view french, std::string_view english) {
    return QString::fromStdString(L(french, english));
}

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString withShortcut(const QString& text, std::u16string_view glyphs) {
    const QStringView keys(glyphs.data(), qsizetype(glyphs.size()));
    return text + QStringLiteral(" (") + keyTextFromGlyphs(keys) + QStringLiteral(")");
}

} // namespace quarry
