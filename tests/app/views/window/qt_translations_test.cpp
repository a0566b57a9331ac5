#include "app/views/window/qt_translations.h"

#include "app/views/key_text.h"
#include "app/views/sheets/shortcut_groups.h"
#include "support/view_snapshot.h"

#include "window_fixture.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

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

    std::vector<std::string> sheetKeys;
    for (const auto& group : shortcutGroups()) {
        for (const auto& row : group.rows) {
            sheetKeys.push_back(row.keys);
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
