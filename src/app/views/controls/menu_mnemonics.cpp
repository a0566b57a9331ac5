#include "app/views/controls/menu_mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QSet>

#include <optional>

namespace quarry {

namespace {

constexpr QChar kMark = u'&';

bool reachable(QChar c) {
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

bool startsWord(const QString& text, qsizetype index) {
    return index == 0 || !text.at(index - 1).isLetterOrNumber();
}

// Where in `text` (shown as it is) the first free letter is: one that starts a word, else any.
std::optional<qsizetype> freeLetter(const QString& text, const QSet<QChar>& taken) {
    for (const bool wordStartsOnly : {true, false}) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (reachable(c) && !taken.contains(c.toUpper()) &&
                (!wordStartsOnly || startsWord(text, i))) {
                return i;
            }
        }
    }
    return std::nullopt;
}

} // namespace

QString MenuMnemonics::plain(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != kMark) {
            shown += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == kMark) {
            shown += kMark;
            ++i;
        }
    }
    return shown;
}

QString MenuMnemonics::escaped(const QString& text) {
    QString doubled = text;
    return doubled.replace(kMark, QStringLiteral("&&"));
}

QChar MenuMnemonics::letter(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != kMark) {
            continue;
        }
        if (text.at(i + 1) != kMark) {
            return text.at(i + 1).toUpper();
        }
        ++i;
    }
    return {};
}

void MenuMnemonics::assign(const QList<QAction*>& actions) {
    QSet<QChar> taken;
    QList<QAction*> unmarked;
    for (QAction* action : actions) {
        if (action->isSeparator() || action->text().isEmpty()) {
            continue;
        }
        const QChar chosen = letter(action->text());
        if (chosen.isNull()) {
            unmarked << action;
        } else {
            taken.insert(chosen);
        }
    }
    for (QAction* action : unmarked) {
        const QString shown = plain(action->text());
        if (const auto index = freeLetter(shown, taken)) {
            taken.insert(shown.at(*index).toUpper());
            action->setText(escaped(shown.left(*index)) + kMark + escaped(shown.mid(*index)));
        }
    }
}

void MenuMnemonics::assign(const QMenu& menu) {
    assign(menu.actions());
    for (const QAction* action : menu.actions()) {
        if (const QMenu* submenu = action->menu()) {
            assign(*submenu);
        }
    }
}

} // namespace quarry
