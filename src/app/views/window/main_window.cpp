#include "app/views/window/main_window.h"

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/quit_after_preferences.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/controls/commit_field.h"
#include "app/views/window/content_view.h"
#include "app/views/window/menu_commands.h"
#include "app/views/window/preferences_window.h"
#include "app/views/window/sheet_presenter.h"
#include "core/model/localization.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QShortcut>

namespace quarry {

MainWindow::MainWindow(AppModel& model, QWidget* parent) : QMainWindow(parent), m_model(model) {
    setObjectName(QStringLiteral("MainWindow"));
    m_commands = new MenuCommands(model, this);
    m_commands->install(*menuBar());
    m_sheets = new SheetPresenter(model, this, {&m_commands->action(MenuCommands::Command::quit)});
    rebuildContent();
    resize(defaultSize);

    auto& scan = model.scan();
    for (auto signal : {&ScanSettings::importedTargetsChanged, &ScanSettings::rangeInputChanged}) {
        connect(&scan.settings(), signal, this, &MainWindow::updateTitle);
    }
    connect(&scan.progress(), &RunProgress::scanningChanged, this, &MainWindow::updateTitle);
    connect(&model, &AppModel::languageChanged, this, &MainWindow::updateTitle);
    updateTitle();

    // Queued: the change usually comes from a control of the preferences window, which must
    // finish its own signal before the content it may belong to goes.
    connect(&model, &AppModel::languageChanged, this, &MainWindow::rebuildContent,
            Qt::QueuedConnection);
    connect(&scan.hosts(), &ScanHosts::selectionChanged, this, [this] {
        if (m_model.scan().hosts().selection().size() != 1) {
            m_model.monitor().stop();
        }
    });
    connect(m_commands, &MenuCommands::preferencesRequested, this, &MainWindow::showPreferences);
    makeStopReadingKey();
}

void MainWindow::makeStopReadingKey() {
    // Escape stops the files being read, before what it does elsewhere in the window, while
    // there is one; otherwise it is left alone.
    auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    key->setContext(Qt::WindowShortcut);
    auto& documents = m_model.documents();
    connect(key, &QShortcut::activated, &documents, &Documents::cancelEveryRead);
    const auto follow = [key, &documents] {
        key->setEnabled(documents.openingFile() || documents.importingFile() ||
                        documents.baseline().comparingFile());
    };
    for (auto signal : {&Documents::openingFileChanged, &Documents::importingFileChanged}) {
        connect(&documents, signal, key, follow);
    }
    connect(&documents.baseline(), &BaselineLoader::comparingFileChanged, key, follow);
    follow();
}

QString MainWindow::titleFor(const ScanController& scan) {
    const auto subtitle = ContentView::subtitle(scan);
    if (subtitle.empty()) {
        return QStringLiteral("Quarrymap");
    }
    return QStringLiteral("Quarrymap — ") + QString::fromStdString(subtitle);
}

void MainWindow::rebuildContent() {
    auto* content = new ContentView(m_model, *m_commands);
    content->setSmallestSize(smallestSize - QSize(0, menuBar()->sizeHint().height()));
    delete takeCentralWidget();
    m_content = content;
    setCentralWidget(content);
    // The keys start in the range field, ready for a range, not on the bar's first button.
    if (auto* bar = content->findChild<TopBar*>()) {
        bar->rangeField()->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::updateTitle() {
    setWindowTitle(titleFor(m_model.scan()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const auto closeAgain = [window = QPointer<MainWindow>(this)] {
        if (window) {
            window->close();
        }
    };
    // A save first, then the preferences: each close asked once the one before is written.
    if (m_model.documents().quitOnceSaved(closeAgain) ||
        m_model.quitAfterPreferences().quitOnceWritten(closeAgain)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

MainWindow::~MainWindow() {
    delete m_preferences;
}

PreferencesWindow* MainWindow::preferencesWindow() const {
    return m_preferences;
}

void MainWindow::showPreferences(Qt::FocusReason reason) {
    if (!m_preferences) {
        m_preferences = new PreferencesWindow(m_model);
        m_preferences->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_preferences->present(reason);
}

} // namespace quarry
