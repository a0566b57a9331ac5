#include "app/views/chrome/chrome_text.h"

#include "app/views/key_text.h"

namespace quarry {

QString withShortcut(const QString& text, std::u16string_view glyphs) {
    const QStringView keys(glyphs.data(), qsizetype(glyphs.size()));
    return text + QStringLiteral(" (") + keyTextFromGlyphs(keys) + QStringLiteral(")");
}

} // namespace quarry
