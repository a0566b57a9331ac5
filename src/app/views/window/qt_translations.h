#pragma once

#include <QObject>
#include <QTranslator>

#include "app/views/window/shortcut_translator.h"

namespace quarry {

class AppModel;

// Qt's own texts (the file dialogs, standard buttons, line edits' context menus) in the
// window's language: Qt's French catalogue while the language is French, none in English,
// switched whenever the model's language changes. Without the catalogue on this machine, Qt's
// texts stay in English. Key names in shortcuts (menus) come from the application's own words
// in both languages: their translator stays ahead of the catalogue.
class QtTranslations : public QObject {
    Q_OBJECT

public:
    explicit QtTranslations(AppModel& model, QObject* parent = nullptr);
    ~QtTranslations() override;

    // Whether Qt's French catalogue is installed in the application now.
    bool isFrenchLoaded() const { return m_installed; }

private:
    void follow();

    QTranslator m_french;
    ShortcutTranslator m_shortcutWords;
    bool m_loaded = false;
    bool m_installed = false;
};

} // namespace quarry
