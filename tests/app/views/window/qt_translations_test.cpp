#include "app/views/window/qt_translations.h"

#include "app/views/key_text.h"
#include "app/views/sheets/shortcut_groups.h"
#include "support/view_snapshot.h"

#include "window_fixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace quarry {
namespace {

using testing::WindowTest;

class QtTranslationsTest : public WindowTest {};

// Qt's own file dialog keeps its state in the user's QtProject.conf: while this lives, that file
// is one in a folder of the test's own.
class OwnUserSettings {
public:
    OwnUserSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }
    ~OwnUserSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    QString file(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
};

// Qt's own dialogs and buttons speak the window's language, and follow it when it changes.
TEST_F(QtTranslationsTest, QtsOwnTextsFollowTheLanguage) {
    const auto cancelText = [] {
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        return buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
    };
    model().setLanguage(AppLanguage::fr);
    QtTranslations texts(model());
    ASSERT_TRUE(texts.isFrenchLoaded()) << "Qt's French catalogue (qt6-translations-l10n)";
    EXPECT_EQ(cancelText().toStdString(), "Annuler");
    const OwnUserSettings settings;
    {
        QFileDialog dialog(nullptr, QString(), QString());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels << label->text();
        }
        EXPECT_TRUE(labels.join(' ').contains(QStringLiteral("Nom de fichier")))
            << labels.join(" | ").toStdString();
    }
    EXPECT_TRUE(QFile::exists(settings.file(QStringLiteral("QtProject.conf"))))
        << "the dialog's state went to the user's folder";

    model().setLanguage(AppLanguage::en);
    EXPECT_FALSE(texts.isFrenchLoaded());
    EXPECT_EQ(cancelText().toStdString(), "Cancel");
    model().setLanguage(AppLanguage::fr);
    EXPECT_EQ(cancelText().toStdString(), "Annuler");
}

// What Qt's file dialogs list reads as the window's language: the kinds of folders and files
// (the latter from the MIME database, by the default locale); the locale found at start comes
// back once the translations go.
TEST_F(QtTranslationsTest, TheFileDialogsKindsFollowTheLanguage) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("scans")));
    QFile(folder.filePath(QStringLiteral("office.json"))).open(QIODevice::WriteOnly);
    const QLocale before;
    model().setLanguage(AppLanguage::fr);
    {
        QtTranslations texts(model());
        ASSERT_TRUE(texts.isFrenchLoaded()) << "Qt's French catalogue (qt6-translations-l10n)";
        const struct {
            AppLanguage language;
            QLocale::Language locale;
            const char* folderKind;
            const char* jsonKind;
        } cases[] = {
            {AppLanguage::fr, QLocale::French, "Dossier", "document JSON"},
            {AppLanguage::en, QLocale::English, "Folder", "JSON document"},
            {AppLanguage::fr, QLocale::French, "Dossier", "document JSON"},
        };
        for (const auto& c : cases) {
            model().setLanguage(c.language);
            EXPECT_EQ(QLocale().language(), c.locale);
            // The model a file dialog lists its folder with.
            QFileSystemModel files;
            const QModelIndex root = files.setRootPath(folder.path());
            QTRY_COMPARE(files.rowCount(root), 2);
            const auto kind = [&](const QString& name) {
                const QModelIndex entry = files.index(folder.filePath(name), 2);
                return files.data(entry).toString().toStdString();
            };
            EXPECT_EQ(kind(QStringLiteral("scans")), c.folderKind);
            EXPECT_EQ(kind(QStringLiteral("office.json")), c.jsonKind);
        }
    }
    EXPECT_EQ(QLocale(), before);
}

// The menus name keys as the shortcuts sheet does, from one table: Qt's French catalogue would
// say "Retour" and "Ctrl+Effacement" where the sheet says "Entrée" and "Ctrl+Retour arrière".
TEST_F(QtTranslationsTest, MenusNameKeysAsTheShortcutsSheetDoes) {
    model().setLanguage(AppLanguage::fr);
    QtTranslations texts(model());
    ASSERT_TRUE(texts.isFrenchLoaded()) << "Qt's French catalogue (qt6-translations-l10n)";
    const QKeySequence shortcuts[] = {
        QKeySequence(Qt::Key_Return),
        QKeySequence(Qt::CTRL | Qt::Key_Backspace),
        QKeySequence(Qt::Key_Escape),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
    };
    const auto menuTexts = [&] {
        QStringList shown;
        for (const auto& shortcut : shortcuts) {
            // What QMenu shows beside an action.
            shown << shortcut.toString(QKeySequence::NativeText);
            EXPECT_EQ(shown.back(), keyText(shortcut));
        }
        return shown.join(QStringLiteral(" | ")).toStdString();
    };
    EXPECT_EQ(menuTexts(), "Entrée | Ctrl+Retour arrière | Échap | Ctrl+Maj+R");

    // Each key of the sheet, where a row lists two ("A / B", or "A\u00A0/ B" to wrap after
    // the slash), its spaces as the menus write them.
    std::vector<std::string> sheetKeys;
    for (const auto& group : shortcutGroups()) {
        for (const auto& row : group.rows) {
            for (const QString& keys :
                 QString::fromStdString(row.keys)
                     .replace(QStringLiteral("\u00A0/ "), QStringLiteral(" / "))
                     .split(QStringLiteral(" / "))) {
                sheetKeys.push_back(QString(keys).replace(u'\u00A0', u' ').toStdString());
            }
        }
    }
    for (const char* keys : {"Entrée", "Ctrl+Retour arrière", "Échap"}) {
        EXPECT_NE(std::find(sheetKeys.begin(), sheetKeys.end(), keys), sheetKeys.end()) << keys;
    }

    // The Device menu as a person sees it.
    const auto deviceMenu = [this] {
        for (QObject* object : command(Command::nameDevice).associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(object)) {
                menu->adjustSize();
                return menu;
            }
        }
        return static_cast<QMenu*>(nullptr);
    };
    ASSERT_TRUE(deviceMenu());
    saveViewSnapshot(*deviceMenu(), QStringLiteral("device-menu-fr"));

    model().setLanguage(AppLanguage::en);
    EXPECT_EQ(menuTexts(), "Enter | Ctrl+Backspace | Esc | Ctrl+Shift+R");
    saveViewSnapshot(*deviceMenu(), QStringLiteral("device-menu-en"));
    model().setLanguage(AppLanguage::fr);
    EXPECT_EQ(menuTexts(), "Entrée | Ctrl+Retour arrière | Échap | Ctrl+Maj+R");
}

} // namespace
} // namespace quarry
