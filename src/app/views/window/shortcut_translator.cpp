#include "app/views/window/shortcut_translator.h"

#include "app/views/key_text.h"

#include <cstring>

namespace quarry {

QString ShortcutTranslator::translate(const char* context, const char* sourceText, const char*,
                                      int) const {
    if (context && sourceText && std::strcmp(context, "QShortcut") == 0) {
        return shortcutWord(QString::fromLatin1(sourceText));
    }
    return {};
}

} // namespace quarry
