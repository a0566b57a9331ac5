// The window's alert as the keyboard and the desktop meet it: Ctrl+C copies what it says, and
// its button looks like the window's other buttons whatever the desktop's theme puts on dialog
// buttons.
#include "app/views/controls/alert_box.h"

#include "../window/window_fixture.h"
#include "app/views/appearance.h"
#include "app/views/window/sheet_presenter.h"
#include "support/language_guard.h"
#include "support/view_snapshot.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>

namespace quarry {
namespace {

using testing::WindowTest;

struct Said {
    AppLanguage language;
    const char* title;
    const char* message;
};

const Said kAlerts[] = {
    {AppLanguage::en, "Could not import file",
     "Could not read big-targets.txt: the file is larger than 64 MiB."},
    {AppLanguage::fr, "Import impossible",
     "Impossible de lire big-targets.txt : le fichier dépasse 64\u00A0Mio."},
};

class AlertBoxTest : public WindowTest {
protected:
    // The alert of `said` over the shown window, active with the keys on its button.
    QMessageBox* showAlert(const Said& said) {
        model().presentation().showAlert(said.title, said.message);
        QMessageBox* box = window().sheets().currentAlert();
        if (box) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        }
        return box;
    }
    void showWindow() {
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
};

// Over a list with a selection, where Ctrl+C would copy the addresses.
TEST_F(AlertBoxTest, CtrlCCopiesTheTitleAndTheMessage) {
    showWindow();
    controller().hosts().setSelection({threeHosts()[0]});
    processEvents();
    ASSERT_TRUE(command(Command::copyAddress).isEnabled());
    for (const Said& said : kAlerts) {
        SCOPED_TRACE(said.title);
        LanguageGuard language(said.language);
        QGuiApplication::clipboard()->clear();
        QMessageBox* box = showAlert(said);
        ASSERT_TRUE(box);
        QTRY_VERIFY(box->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        processEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  std::string(said.title) + "\n\n" + said.message);
        EXPECT_TRUE(desktop.clipboard->texts.empty()) << "the addresses were copied";
        ASSERT_EQ(window().sheets().currentAlert(), box) << "the alert stays";
        box->accept();
        processEvents();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
}

// What a desktop theme without a style of its own does under X11: dialog buttons with icons.
class IconsOnDialogButtons : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The application's style, set aside while a test runs under another and given back after.
class StyleSwap {
public:
    explicit StyleSwap(QStyle* other) : m_kept(QApplication::style()) {
        m_kept->setParent(nullptr); // else setStyle() deletes it
        QApplication::setStyle(other);
    }
    ~StyleSwap() {
        QApplication::setStyle(m_kept);
        QApplication::setPalette(darkPalette());
    }
    StyleSwap(const StyleSwap&) = delete;
    StyleSwap& operator=(const StyleSwap&) = delete;

private:
    QStyle* m_kept;
};

TEST_F(AlertBoxTest, ItsButtonHasNoIconWhereTheThemeGivesThemOne) {
    StyleSwap swap(new IconsOnDialogButtons(QStyleFactory::create(QStringLiteral("Fusion"))));
    ASSERT_TRUE(QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons));
    showWindow();
    for (const Said& said : kAlerts) {
        SCOPED_TRACE(said.title);
        LanguageGuard language(said.language);
        QMessageBox* box = showAlert(said);
        ASSERT_TRUE(box);
        const QList<QAbstractButton*> buttons = box->buttons();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
        EXPECT_TRUE(buttons[0]->icon().isNull());
        saveViewSnapshot(*box, QStringLiteral("alert-ok-button-%1")
                                   .arg(said.language == AppLanguage::fr ? "fr" : "en"));
        box->accept();
        processEvents();
    }
}

} // namespace
} // namespace quarry
