#include "app/views/window/shortcut_translator.h"

#include "core/model/localization.h"

#include <cstring>

namespace quarry {

QString ShortcutTranslator::translate(const char* context, const char* sourceText, const char*,
                                      int) const {
    if (context && sourceText && std::strcmp(context, "QShortcut") == 0 &&
        std::strcmp(sourceText, "Shift") == 0) {
        return QString::fromStdString(L("Maj", "Shift"));
    }
    return {};
}

} // namespace quarry
