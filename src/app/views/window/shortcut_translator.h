#pragma once

#include <QTranslator>

namespace quarry {

// Gives Qt's own shortcut texts (menus show them) the application's words for keys
// (shortcutWord): in French the Shift key reads "Maj" and Return "Entrée", as in the shortcuts
// sheet. The language is read at each call. It must be searched before Qt's French catalogue,
// which names keys otherwise.
class ShortcutTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace quarry
