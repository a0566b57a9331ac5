#include "app/views/key_text.h"

#include "core/model/localization.h"

namespace quarry {

namespace {

QString modifierPrefix(Qt::KeyboardModifiers modifiers) {
    QString prefix;
    if (modifiers & Qt::ControlModifier) {
        prefix += QStringLiteral("Ctrl+");
    }
    if (modifiers & Qt::AltModifier) {
        prefix += QStringLiteral("Alt+");
    }
    if (modifiers & Qt::ShiftModifier) {
        prefix += QString::fromStdString(L("Maj+", "Shift+"));
    }
    if (modifiers & Qt::MetaModifier) {
        prefix += QStringLiteral("Meta+");
    }
    return prefix;
}

} // namespace

QString keyText(const QKeySequence& shortcut) {
    if (shortcut.isEmpty()) {
        return {};
    }
    const QKeyCombination combination = shortcut[0];
    const QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    return modifierPrefix(combination.keyboardModifiers()) + key;
}

QString keyTextFromGlyphs(QStringView glyphs) {
    Qt::KeyboardModifiers modifiers;
    QString key;
    for (QChar c : glyphs) {
        switch (c.unicode()) {
        case u'\u2318': // ⌘
        case u'\u2303': // ⌃
            modifiers |= Qt::ControlModifier;
            break;
        case u'\u2325': // ⌥
            modifiers |= Qt::AltModifier;
            break;
        case u'\u21E7': // ⇧
            modifiers |= Qt::ShiftModifier;
            break;
        default:
            key += c;
        }
    }
    return modifierPrefix(modifiers) + key.toUpper();
}

} // namespace quarry
