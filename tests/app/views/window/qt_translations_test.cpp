#include "app/views/window/qt_translations.h"

#include "window_fixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace quarry {
namespace {

using testing::WindowTest;

class QtTranslationsTest : public WindowTest {};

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
    QFileDialog dialog(nullptr, QString(), QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.join(' ').contains(QStringLiteral("Nom de fichier")))
        << labels.join(" | ").toStdString();

    model().setLanguage(AppLanguage::en);
    EXPECT_FALSE(texts.isFrenchLoaded());
    EXPECT_EQ(cancelText().toStdString(), "Cancel");
    model().setLanguage(AppLanguage::fr);
    EXPECT_EQ(cancelText().toStdString(), "Annuler");
}

} // namespace
} // namespace quarry
