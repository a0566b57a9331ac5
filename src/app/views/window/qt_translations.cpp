#include "app/views/window/qt_translations.h"

#include "app/model/app_model.h"
#include "core/model/localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace quarry {

QtTranslations::QtTranslations(AppModel& model, QObject* parent) : QObject(parent) {
    m_loaded = m_french.load(QStringLiteral("qtbase_fr"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    QCoreApplication::installTranslator(&m_shortcutWords);
    connect(&model, &AppModel::languageChanged, this, &QtTranslations::follow);
    follow();
}

QtTranslations::~QtTranslations() {
    if (m_installed) {
        QCoreApplication::removeTranslator(&m_french);
        QCoreApplication::removeTranslator(&m_fileKinds);
    }
    QCoreApplication::removeTranslator(&m_shortcutWords);
    QLocale::setDefault(m_startLocale);
}

void QtTranslations::follow() {
    QLocale::setDefault(Localization::isEnglish() ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                  : QLocale(QLocale::French, QLocale::France));
    const bool french = m_loaded && !Localization::isEnglish();
    if (french == m_installed) {
        return;
    }
    if (french) {
        // The last installed is searched first: the key words go back ahead of the catalogue.
        QCoreApplication::installTranslator(&m_french);
        QCoreApplication::installTranslator(&m_fileKinds);
        QCoreApplication::removeTranslator(&m_shortcutWords);
        QCoreApplication::installTranslator(&m_shortcutWords);
    } else {
        QCoreApplication::removeTranslator(&m_french);
        QCoreApplication::removeTranslator(&m_fileKinds);
    }
    m_installed = french;
}

} // namespace quarry
