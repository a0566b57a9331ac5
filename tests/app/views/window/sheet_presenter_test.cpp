#include "app/views/window/sheet_presenter.h"

#include "app/views/controls/alert_box.h"
#include "core/model/json_preferences_store.h"
#include "core/report/snapshot_io.h"
#include "core/text/system_error_text.h"
#include "support/view_snapshot.h"
#include "window_fixture.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fstream>
#include <optional>

namespace quarry {
namespace {

using testing::WindowTest;
using P = Presentation;

class SheetPresenterTest : public WindowTest {
protected:
    SheetPresenter& sheets() { return window().sheets(); }
};

TEST_F(SheetPresenterTest, FlagsOpenAndCloseOneSheetAtATime) {
    window().show();
    model().presentation().setPresented(P::exportSheet, true);
    ASSERT_TRUE(sheets().currentSheet());
    EXPECT_EQ(sheets().currentKind(), SheetKind{P::exportSheet});
    EXPECT_EQ(sheets().currentSheet()->windowModality(), Qt::WindowModal);

    // A second flag waits for the first sheet to go.
    model().presentation().setPresented(P::about, true);
    EXPECT_EQ(sheets().currentKind(), SheetKind{P::exportSheet});
    model().presentation().setPresented(P::exportSheet, false);
    processEvents();
    EXPECT_EQ(sheets().currentKind(), SheetKind{P::about});

    // Closed by the user: the flag follows.
    sheets().currentSheet()->reject();
    processEvents();
    EXPECT_FALSE(model().presentation().isPresented(P::about));
    EXPECT_FALSE(sheets().currentSheet());
}

TEST_F(SheetPresenterTest, TheFavouriteNamingSheetFollowsTheRangeBeingNamed) {
    window().show();
    model().presentation().setRenamingRange(SavedRange{"10.0.0.0/24", std::nullopt});
    EXPECT_EQ(sheets().currentKind(), SheetKind{NamingSheet{}});
    sheets().currentSheet()->reject();
    processEvents();
    EXPECT_FALSE(model().presentation().renamingRange());
}

TEST_F(SheetPresenterTest, AHopClosesTheFirstSheetBeforeTheNextOpens) {
    window().show();
    model().presentation().setPresented(P::help, true);
    const auto callbacks = sheets().callbacks(P::help);
    bool helpClosedFirst = false;
    QObject::connect(
        &model().presentation(), &WindowPresentation::presentationChanged, &model(), [&](P which) {
            if (which == P::shortcuts && model().presentation().isPresented(P::shortcuts)) {
                helpClosedFirst = !model().presentation().isPresented(P::help);
            }
        });
    callbacks.close();
    callbacks.openShortcuts();
    EXPECT_FALSE(model().presentation().isPresented(P::shortcuts)); // on the next turn only
    processEvents();
    EXPECT_TRUE(helpClosedFirst);
    EXPECT_EQ(sheets().currentKind(), SheetKind{P::shortcuts});
}

TEST_F(SheetPresenterTest, AlertsShowPlainTextOverTheOpenSheetAndClearWhenDismissed) {
    window().show();
    model().presentation().setPresented(P::exportSheet, true);
    model().presentation().showAlert("Could not export", "<b>disk</b> full");
    auto* box = sheets().currentAlert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parentWidget(), sheets().currentSheet());
    EXPECT_EQ(box->text(), "Could not export");
    EXPECT_EQ(box->informativeText(), "<b>disk</b> full");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    for (const auto* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
    box->accept();
    processEvents();
    EXPECT_FALSE(model().presentation().alert());
    EXPECT_TRUE(model().presentation().isPresented(P::exportSheet));
}

// Where `lines`, shown in `width`, break `message`: at a space, or inside a word only where the
// line is full. Empty when they do; else the first line that breaks elsewhere.
std::optional<QString> breaksElsewhere(const QString& message, const QStringList& lines,
                                       const QFont& font, int width) {
    const QFontMetricsF metrics(font);
    qsizetype at = 0;
    for (const QString& line : lines) {
        if (message.mid(at, line.size()) != line) {
            return line + QStringLiteral(" (not the message's text)");
        }
        at += line.size();
        if (at >= message.size() || message.at(at) == u' ' || message.at(at) == u'\n') {
            ++at;
            continue;
        }
        if (metrics.horizontalAdvance(line + message.at(at)) <= width) {
            return line;
        }
    }
    return std::nullopt;
}

// An alert is as wide as a desktop message box before it wraps, and wraps at spaces only: a
// file name is never cut at its hyphens, and one too long for a line is cut only where the line
// is full. What the box copies is the message as it is.
TEST_F(SheetPresenterTest, AlertsWrapBetweenWordsAtTheWidthOfADesktopMessageBox) {
    struct Case {
        AppLanguage language;
        const char* title;
        const char* message;
        int mostLines;
    };
    const Case cases[] = {
        {AppLanguage::en, "Could not import file",
         "Could not read big-targets.txt: the file is larger than 64 MiB.", 2},
        {AppLanguage::fr, "Import impossible",
         "Impossible de lire big-targets.txt : le fichier dépasse 64\u00A0Mio.", 2},
        {AppLanguage::en, "Could not import file",
         "Could not read office-floor-2-printers-and-cameras.txt: it is not a regular file (a "
         "pipe or a device cannot be imported).",
         3},
        {AppLanguage::fr, "Import impossible",
         "Impossible de lire office-floor-2-printers-and-cameras.txt : ce n'est pas un fichier "
         "ordinaire (un tube ou un périphérique ne s'importe pas).",
         3},
        {AppLanguage::en, "Could not open file",
         "Could not read north-site-office-floor-2-printers-cameras-and-switches-inventory-2026-"
         "before-the-move.quarrydoc: it is not a saved scan.",
         3},
        {AppLanguage::fr, "Ouverture impossible",
         "Impossible de lire north-site-office-floor-2-printers-cameras-and-switches-inventory-"
         "2026-before-the-move.quarrydoc : ce n'est pas un scan enregistré.",
         3},
        {AppLanguage::en, "Could not save file", "Disk full.", 1},
    };
    window().show();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LanguageGuard language(c.language);
        const QString message = QString::fromUtf8(c.message);
        model().presentation().showAlert(c.title, c.message);
        QMessageBox* box = sheets().currentAlert();
        ASSERT_TRUE(box);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        processEvents();
        const auto* copied = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied->text(), message) << "the text is kept as it is";
        const auto* shown = box->findChild<QLabel*>(QStringLiteral("quarrymap_alert_message"));
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(copied->isVisible());
        EXPECT_GE(box->width(), 300);
        EXPECT_LE(box->width(), 620);

        const QStringList lines = shown->text().split(u'\n');
        EXPECT_LE(lines.size(), c.mostLines) << lines.join(u'|').toStdString();
        const int width = shown->contentsRect().width();
        for (const QString& line : lines) {
            EXPECT_LE(QFontMetricsF(shown->font()).horizontalAdvance(line), width)
                << "wider than the label: " << line.toStdString();
        }
        const auto cut = breaksElsewhere(message, lines, shown->font(), width);
        EXPECT_FALSE(cut) << "cut inside a word: " << cut.value_or(QString()).toStdString();
        saveViewSnapshot(*box, QStringLiteral("alert-%1-%2")
                                   .arg(++index)
                                   .arg(c.language == AppLanguage::fr ? "fr" : "en"));
        box->accept();
        processEvents();
    }
}

// French sets ":", ";", "!", "?" and "»" after a space and "«" before one, yet a wrapped line
// never starts with the first nor ends with the last: each stays with its word, and the text
// keeps its plain spaces. The name is the message's widest word, so the column is as wide as the
// name and a break at every space put the mark on a line of its own.
TEST_F(SheetPresenterTest, AlertsKeepFrenchMarksWithTheirWords) {
    struct Case {
        AppLanguage language;
        const char* title;
        QString before; // the text around the file's name; %1 is the read-only file system
        QString after;
    };
    window().show();
    const Case cases[] = {
        {AppLanguage::fr, "Enregistrement impossible", "", " : %1"},
        {AppLanguage::en, "Could not save file", "", ": %1"},
        {AppLanguage::fr, "Import partiel", "Lecture arrêtée à ", " ; la suite n'a pas été lue."},
        {AppLanguage::fr, "Remplacer", "Remplacer ", " ? Le fichier existe déjà."},
        {AppLanguage::fr, "Ouverture impossible", "Impossible d'ouvrir ", " !"},
        {AppLanguage::fr, "Ouverture impossible", "Le fichier « ", " » est illisible."},
    };
    int index = 0;
    for (const Case& c : cases) {
        LanguageGuard language(c.language);
        // The shortest name wider than the widest column, in the font the message is shown in.
        model().presentation().showAlert(c.title, "x");
        QMessageBox* probe = sheets().currentAlert();
        ASSERT_TRUE(probe);
        const auto* probeLabel =
            probe->findChild<QLabel*>(QStringLiteral("quarrymap_alert_message"));
        ASSERT_TRUE(probeLabel);
        const QFontMetricsF metrics(probeLabel->font());
        probe->accept();
        processEvents();
        QString name = QStringLiteral("inventaire-étage-2-.quarrydoc");
        while (metrics.horizontalAdvance(name) <= AlertBox::widestMessage) {
            name.insert(name.size() - 10, u'x');
        }
        const QString message =
            QString(c.before + name + c.after)
                .replace(QStringLiteral("%1"), QString::fromStdString(systemErrorText(EROFS)));
        SCOPED_TRACE(message.toStdString());

        model().presentation().showAlert(c.title, message.toStdString());
        QMessageBox* box = sheets().currentAlert();
        ASSERT_TRUE(box);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        processEvents();
        const auto* shown = box->findChild<QLabel*>(QStringLiteral("quarrymap_alert_message"));
        ASSERT_TRUE(shown);
        const QStringList lines = shown->text().split(u'\n');
        EXPECT_EQ(lines.join(u' '), message) << "broken at its spaces only";
        for (const QString& line : lines) {
            EXPECT_LE(QFontMetricsF(shown->font()).horizontalAdvance(line),
                      shown->contentsRect().width())
                << "wider than the label: " << line.toStdString();
            EXPECT_FALSE(line.startsWith(u':') || line.startsWith(u';') || line.startsWith(u'!') ||
                         line.startsWith(u'?') || line.startsWith(u'\u00BB') ||
                         line.endsWith(u'\u00AB'))
                << "a mark apart from its word: " << lines.join(u'|').toStdString();
        }
        saveViewSnapshot(*box, QStringLiteral("alert-marks-%1-%2")
                                   .arg(++index)
                                   .arg(c.language == AppLanguage::fr ? "fr" : "en"));
        box->accept();
        processEvents();
    }
}

// The window over the user's preferences file as the launch builds it.
struct WindowOverFile {
    explicit WindowOverFile(const std::filesystem::path& file)
        : preferences(std::make_shared<JsonPreferencesStore>(file)),
          model(preferences, false, AppModel::headlessParts()), window(model) {
        window.resize(MainWindow::defaultSize);
        window.show();
        WindowTest::processEvents();
    }
    std::shared_ptr<JsonPreferencesStore> preferences;
    AppModel model;
    MainWindow window;
};

TEST_F(SheetPresenterTest, PreferenceFailuresReachTheWindowInItsLanguage) {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("preferences.json").toStdString();
    for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
        LanguageGuard guard(language);
        const QString suffix = language == AppLanguage::fr ? "fr" : "en";
        const bool english = language == AppLanguage::en;

        // A folder in the file's place: told at start.
        std::filesystem::create_directory(file);
        {
            WindowOverFile scene(file);
            auto* box = scene.window.sheets().currentAlert();
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(),
                      english ? "Preferences could not be read" : "Préférences illisibles");
            EXPECT_TRUE(box->informativeText().contains(QString::fromStdString(file.string())));
            saveViewSnapshot(*box, "preferences_not_a_file_" + suffix);
        }
        std::filesystem::remove(file);

        // A damaged file: set aside at the first change, and where the copy is said.
        std::ofstream(file, std::ios::trunc) << "{\"quarrymap.sidebar\": tr";
        {
            WindowOverFile scene(file);
            scene.window.sheets().currentAlert()->accept();
            WindowTest::processEvents();
            scene.model.presentation().setShowSidebar(false);
            WindowTest::processEvents();
            auto* box = scene.window.sheets().currentAlert();
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), english ? "Preferences replaced" : "Préférences remplacées");
            EXPECT_TRUE(box->informativeText().contains(".unreadable"));
            saveViewSnapshot(*box, "preferences_set_aside_" + suffix);
        }
        std::filesystem::remove(file);

        // A saved scan whose labels are not all taken.
        ScanSnapshot document;
        document.rangeInput = "10.0.0.0/24";
        document.labels = {{"10.0.0.2", std::string(1001, 'x')}, {"10.0.0.3", "y"}};
        document.labels.emplace(std::string(65, '1'), "z");
        const std::filesystem::path scan = folder.filePath("labels.quarrydoc").toStdString();
        std::ofstream(scan, std::ios::trunc) << *SnapshotIO::encode(document);
        {
            WindowOverFile scene(file);
            scene.model.documents().open(scan);
            while (scene.model.documents().openingFile()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            WindowTest::processEvents();
            auto* box = scene.window.sheets().currentAlert();
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), english ? "Labels not added" : "Étiquettes non reprises");
            saveViewSnapshot(*box, "labels_not_added_" + suffix);
        }
        std::filesystem::remove(file); // the labels taken went there
    }
}

TEST_F(SheetPresenterTest, ALanguageChangeRebuildsTheOpenSheet) {
    window().show();
    model().presentation().setPresented(P::exportSheet, true);
    auto* dialog = sheets().currentSheet();
    QPointer<QWidget> before = sheets().currentContent();
    model().setLanguage(AppLanguage::fr);
    processEvents();
    EXPECT_EQ(sheets().currentSheet(), dialog);
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(sheets().currentContent());
    model().setLanguage(AppLanguage::en);
    processEvents();
}

} // namespace
} // namespace quarry
