#include "app/views/key_text.h"

#include "core/model/localization.h"

namespace quarry {

namespace {

struct NamedKey {
    Qt::Key key;
    const char* qtWord; // as Qt's shortcut texts spell it in English
    const char* french;
    const char* english;
};

// French keyboards label these keys so (Qt's own French catalogue says "Retour" and
// "Effacement", which no keyboard shows).
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Return, "Return", "Entrée", "Enter"},
    {Qt::Key_Enter, "Enter", "Entrée", "Enter"},
    {Qt::Key_Backspace, "Backspace", "Retour arrière", "Backspace"},
    {Qt::Key_Escape, "Esc", "Échap", "Esc"},
    {Qt::Key_Delete, "Del", "Suppr", "Del"},
    {Qt::Key_Space, "Space", "Espace", "Space"},
};

QString inLanguage(const NamedKey& named) {
    return QString::fromStdString(L(named.french, named.english));
}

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

QString keyName(Qt::Key key) {
    for (const auto& named : kNamedKeys) {
        if (named.key == key) {
            return inLanguage(named);
        }
    }
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString shortcutWord(QStringView qtWord) {
    if (qtWord == u"Shift") {
        return QString::fromStdString(L("Maj", "Shift"));
    }
    for (const auto& named : kNamedKeys) {
        if (qtWord == QLatin1String(named.qtWord)) {
            return inLanguage(named);
        }
    }
    return {};
}

QString keyText(const QKeySequence& shortcut) {
    if (shortcut.isEmpty()) {
        return {};
    }
    const QKeyCombination combination = shortcut[0];
    return modifierPrefix(combination.keyboardModifiers()) + keyName(combination.key());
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
