#pragma once

#include <QTranslator>

namespace quarry {

// Gives Qt's own shortcut texts (menus show them) the application's language: in French the
// Shift key reads "Maj", as everywhere else in the interface. The language is read at each call.
class ShortcutTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace quarry
