#pragma once

#include <QLocale>
#include <QObject>
#include <QTranslator>

#include "app/views/window/file_kind_translator.h"
#include "app/views/window/shortcut_translator.h"

namespace quarry {

class AppModel;

// Qt's own texts (the file dialogs, standard buttons, line edits' context menus) in the
// window's language: Qt's French catalogue while the language is French, none in English,
// switched whenever the model's language changes. Without the catalogue on this machine, Qt's
// texts stay in English. Key names in shortcuts (menus) come from the application's own words
// in both languages: their translator stays ahead of the catalogue. The application's default
// locale follows too, so that what Qt words by it (the kinds of files in its file dialogs)
// reads as the language does; the one found at start comes back when this goes. (Qt 6.4's file
// dialogs date files by the system's locale, which no setting of the application changes.)
class QtTranslations : public QObject {
    Q_OBJECT

public:
    explicit QtTranslations(AppModel& model, QObject* parent = nullptr);
    ~QtTranslations() override;

    // Whether Qt's French catalogue is installed in the application now.
    bool isFrenchLoaded() const { return m_installed; }

private:
    void follow();

    QLocale m_startLocale;
    QTranslator m_french;
    FileKindTranslator m_fileKinds{m_french};
    ShortcutTranslator m_shortcutWords;
    bool m_loaded = false;
    bool m_installed = false;
};

} // namespace quarry
