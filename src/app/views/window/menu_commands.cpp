#include "app/views/window/menu_commands.h"

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/updater/kettle_updater.h"
#include "app/views/host_operation.h"
#include "app/views/text.h"
#include "app/views/controls/menu_mnemonics.h"
#include "core/model/localization.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <utility>

namespace quarry {

namespace {

QKeySequence ctrl(int key) {
    return QKeySequence(Qt::CTRL | key);
}

// The Device menu's commands that are host operations, on the selection as it is when chosen.
constexpr std::pair<MenuCommands::Command, HostOperation> kHostOperations[] = {
    {MenuCommands::Command::refresh, HostOperation::refresh},
    {MenuCommands::Command::scanPorts, HostOperation::scanPorts},
    {MenuCommands::Command::wakeOnLAN, HostOperation::wakeOnLAN},
    {MenuCommands::Command::removeFromList, HostOperation::remove},
};

} // namespace

MenuCommands::MenuCommands(AppModel& model, QWidget* window)
    : QObject(window), m_model(model), m_window(window) {
    makeActions(window);
    connectModel();
    retranslate();
    refresh();
    // Every text field of the window, also those built later (the content is rebuilt with
    // each language).
    QCoreApplication::instance()->installEventFilter(this);
}

bool MenuCommands::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        m_keysLast = true;
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field && field->window() == m_window) {
            return routeFieldKey(*static_cast<QKeyEvent*>(event));
        }
        break;
    }
    case QEvent::KeyPress:
        m_keysLast = true;
        // An Alt chord is for a menu: one that opens none is dropped, not typed (a line edit
        // would take Alt+Z as a "z").
        if (qobject_cast<QLineEdit*>(watched) && isAltChord(*static_cast<QKeyEvent*>(event))) {
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        m_keysLast = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool MenuCommands::isAltChord(const QKeyEvent& key) {
    return (key.modifiers() & Qt::AltModifier) && !key.text().isEmpty() &&
           key.text().at(0).isPrint();
}

bool MenuCommands::routeFieldKey(QKeyEvent& key) {
    for (const auto editing : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                               QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
                               QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord}) {
        if (key.matches(editing)) {
            key.accept();
            return true;
        }
    }
    if (!isCommandKey(key)) {
        return false;
    }
    // Committed before the shortcut is looked up, so that the command's enabled state already
    // sees the typed range (Ctrl+R after typing into an empty field).
    m_model.presentation().commitRangeEdit();
    key.ignore();
    return true;
}

bool MenuCommands::isCommandKey(const QKeyEvent& key) const {
    const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key.key())));
    // Ctrl+? arrives as Ctrl+Shift+?.
    const QKeySequence unshifted(
        QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key.key())));
    for (const QAction* action : m_window->actions()) {
        for (const QKeySequence& shortcut : action->shortcuts()) {
            if (shortcut == pressed || shortcut == unshifted) {
                return true;
            }
        }
    }
    return false;
}

QAction* MenuCommands::make(Command command, const QKeySequence& shortcut) {
    auto* action = new QAction(this);
    action->setShortcut(shortcut);
    m_actions[command] = action;
    return action;
}

void MenuCommands::makeActions(QWidget* window) {
    using C = Command;
    auto& model = m_model;
    auto& scan = model.scan();
    const auto on = [this](Command command, auto slot) {
        connect(m_actions.at(command), &QAction::triggered, this, slot);
    };

    make(C::scan, ctrl(Qt::Key_R));
    make(C::stop, ctrl(Qt::Key_Period));
    make(C::open, ctrl(Qt::Key_O));
    make(C::save, ctrl(Qt::Key_S));
    make(C::compare, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    make(C::clearComparison);
    make(C::importTargets, ctrl(Qt::Key_I));
    make(C::exportScan, ctrl(Qt::Key_E));
    make(C::quit, ctrl(Qt::Key_Q));
    on(C::scan, [&model] {
        model.presentation().commitRangeEdit();
        model.startScan();
    });
    on(C::stop, [&scan] { scan.stop(); });
    on(C::open, [&model] { model.documents().openSnapshotPanel(); });
    on(C::save, [&model] { model.documents().saver().saveSnapshotPanel(); });
    on(C::compare, [&model] { model.documents().baseline().compareSnapshotPanel(); });
    on(C::clearComparison, [&model] { model.documents().baseline().clear(); });
    on(C::importTargets, [&model] { model.documents().importTargetsPanel(); });
    on(C::exportScan,
       [&model] { model.presentation().setPresented(Presentation::exportSheet, true); });
    on(C::quit, [] { QCoreApplication::quit(); });

    make(C::copyAddress, ctrl(Qt::Key_C));
    make(C::selectAll, ctrl(Qt::Key_A));
    make(C::find, ctrl(Qt::Key_F));
    make(C::preferences, ctrl(Qt::Key_Comma));
    on(C::copyAddress, [&model] { model.copySelectedIPs(); });
    on(C::selectAll, [&model] { model.selectAll(); });
    on(C::find, [&model] { model.presentation().requestSearchFocus(); });
    on(C::preferences, [this] {
        emit preferencesRequested(m_keysLast ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
    });

    // Return belongs to the device list only (added to it by the window), so the range, search
    // and label fields keep their own Return.
    make(C::nameDevice, QKeySequence(Qt::Key_Return))
        ->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    for (const auto& [command, operation] : kHostOperations) {
        make(command, hostOperation(operation).shortcut());
        on(command, [&model, operation] { hostOperation(operation).run(model); });
    }
    on(C::nameDevice, [&model] {
        if (!model.presentation().showInspector()) {
            model.presentation().setShowInspector(true);
        }
        model.presentation().requestLabelFocus();
    });

    m_connectMenu = new QMenu(window);
    for (const auto connection : allCases<HostActions::Connection>()) {
        auto* action = m_connectMenu->addAction(QString());
        m_connectActions[connection] = action;
        connect(action, &QAction::triggered, this, [&model, connection] {
            // Read again: the inspected host may have changed since the menu was built.
            if (const Host* host = model.inspectedHost()) {
                model.hostActions().open(connection, host->ip);
            }
        });
    }

    make(C::toggleSidebar, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    make(C::toggleInspector, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    make(C::showUnresponsive, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D))->setCheckable(true);
    on(C::toggleSidebar,
       [&model] { model.presentation().setShowSidebar(!model.presentation().showSidebar()); });
    on(C::toggleInspector, [&model] { model.presentation().toggleInspector(); });
    on(C::showUnresponsive,
       [&model](bool checked) { model.scan().list().chooseShowDeadHosts(checked); });

    m_profileMenu = new QMenu(window);
    const auto profiles = allCases<ScanProfile>();
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const auto profile = profiles[i];
        auto* action = m_profileMenu->addAction(QString());
        action->setShortcut(ctrl(Qt::Key_1 + static_cast<int>(i)));
        m_profileActions[profile] = action;
        connect(action, &QAction::triggered, this,
                [&model, profile] { model.scan().settings().chooseProfile(profile); });
    }
    m_rescanMenu = new QMenu(window);
    m_rescanGroup = new QActionGroup(this);
    for (const auto interval : allCases<RescanInterval>()) {
        auto* action = m_rescanMenu->addAction(QString());
        action->setCheckable(true);
        m_rescanGroup->addAction(action);
        m_rescanActions[interval] = action;
        connect(action, &QAction::triggered, this,
                [&model, interval] { model.scan().settings().chooseRescanInterval(interval); });
    }

    make(C::help, QKeySequence(Qt::CTRL | Qt::Key_Question));
    // F1 as well: where Linux users look for help.
    m_actions.at(C::help)->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(Qt::Key_F1)});
    make(C::shortcuts, ctrl(Qt::Key_Slash));
    make(C::checkForUpdates);
    make(C::about);
    on(C::help, [&model] { model.presentation().setPresented(Presentation::help, true); });
    on(C::shortcuts,
       [&model] { model.presentation().setPresented(Presentation::shortcuts, true); });
    on(C::checkForUpdates, [&model] {
        model.presentation().setPresented(Presentation::updater, true);
        model.updater().checkForUpdates(false);
    });
    on(C::about, [&model] { model.presentation().setPresented(Presentation::about, true); });

    // Every command but Return acts anywhere in the window; the window holds them so that their
    // shortcuts work while the menu bar is closed.
    for (auto& [command, action] : m_actions) {
        if (command != C::nameDevice) {
            window->addAction(action);
        }
    }
    for (auto* menu : {m_profileMenu, m_rescanMenu}) {
        window->addActions(menu->actions());
    }

    auto* file = m_fileMenu = new QMenu(window);
    file->addActions({m_actions[C::scan], m_actions[C::stop]});
    file->addSeparator();
    file->addActions({m_actions[C::open], m_actions[C::save]});
    file->addSeparator();
    file->addActions({m_actions[C::compare], m_actions[C::clearComparison]});
    file->addSeparator();
    file->addActions({m_actions[C::importTargets], m_actions[C::exportScan]});
    file->addSeparator();
    file->addAction(m_actions[C::quit]);

    auto* edit = m_editMenu = new QMenu(window);
    edit->addActions({m_actions[C::copyAddress], m_actions[C::selectAll]});
    edit->addSeparator();
    edit->addAction(m_actions[C::find]);
    edit->addSeparator();
    edit->addAction(m_actions[C::preferences]);

    auto* device = m_deviceMenu = new QMenu(window);
    device->addActions({m_actions[C::nameDevice], m_actions[C::refresh], m_actions[C::scanPorts],
                        m_actions[C::wakeOnLAN]});
    device->addSeparator();
    device->addMenu(m_connectMenu);
    device->addSeparator();
    device->addAction(m_actions[C::removeFromList]);

    auto* view = m_viewMenu = new QMenu(window);
    view->addActions({m_actions[C::toggleSidebar], m_actions[C::toggleInspector],
                      m_actions[C::showUnresponsive]});
    view->addSeparator();
    view->addMenu(m_profileMenu);
    view->addMenu(m_rescanMenu);

    auto* help = m_helpMenu = new QMenu(window);
    help->addAction(m_actions[C::help]);
    help->addSeparator();
    help->addAction(m_actions[C::shortcuts]);
    help->addSeparator();
    help->addActions({m_actions[C::checkForUpdates], m_actions[C::about]});

    m_menus = {file, edit, device, view, help};
    for (auto* menu : m_menus) {
        connect(menu, &QMenu::aboutToShow, &model.presentation(),
                &WindowPresentation::commitRangeEdit);
    }
}

void MenuCommands::install(QMenuBar& bar) {
    for (auto* menu : m_menus) {
        bar.addMenu(menu);
    }
    // F10 opens the first menu, as elsewhere on a Linux desktop; the arrows go on from there.
    auto* firstMenu = new QAction(this);
    firstMenu->setShortcut(QKeySequence(Qt::Key_F10));
    m_window->addAction(firstMenu);
    connect(firstMenu, &QAction::triggered, &bar,
            [&bar, first = m_menus.front()] { bar.setActiveAction(first->menuAction()); });
}

QAction& MenuCommands::action(Command command) const {
    return *m_actions.at(command);
}

QAction& MenuCommands::connectAction(HostActions::Connection connection) const {
    return *m_connectActions.at(connection);
}

QAction& MenuCommands::profileAction(ScanProfile profile) const {
    return *m_profileActions.at(profile);
}

QAction& MenuCommands::rescanAction(RescanInterval interval) const {
    return *m_rescanActions.at(interval);
}

void MenuCommands::connectModel() {
    auto& scan = m_model.scan();
    connect(&scan.progress(), &RunProgress::canStartChanged, this, &MenuCommands::refresh);
    connect(&scan.hosts(), &ScanHosts::selectionChanged, this, &MenuCommands::refresh);
    for (auto signal :
         {&ScanSettings::rescanIntervalChanged, &ScanSettings::defaultProfileChanged}) {
        connect(&scan.settings(), signal, this, &MenuCommands::refresh);
    }
    connect(&scan.list(), &HostListView::showDeadHostsChanged, this, &MenuCommands::refresh);
    connect(&scan.progress().portScanStatus(), &PortScanStatus::inProgressChanged, this,
            &MenuCommands::refresh);
    connect(&scan.comparison(), &ScanComparison::baselineChanged, this, &MenuCommands::refresh);
    connect(&m_model.documents().baseline(), &BaselineLoader::comparingFileChanged, this,
            &MenuCommands::refresh);
    connect(&m_model.documents().saver(), &SnapshotSaver::savingFileChanged, this,
            &MenuCommands::refresh);
    // A run changes its counts at every event and its hosts at every batch; the menus change
    // only when it starts or ends, or when what they read of the hosts changes.
    connect(&scan.progress(), &RunProgress::scanningChanged, this, &MenuCommands::refresh);
    connect(&scan.hosts(), &ScanHosts::hostsChanged, this, [this] {
        if (hostFacts() != m_shown.hosts) {
            refresh();
        }
    });
    for (auto signal :
         {&WindowPresentation::showSidebarChanged, &WindowPresentation::showInspectorChanged}) {
        connect(&m_model.presentation(), signal, this, &MenuCommands::refresh);
    }
    connect(&m_model, &AppModel::languageChanged, this, [this] {
        retranslate();
        refresh();
    });
}

void MenuCommands::retranslate() {
    using C = Command;
    // Alt letters chosen by hand ("&"); the texts that come from elsewhere get theirs at the
    // next refresh(), which always follows.
    const auto title = [this](Command command, std::string_view french, std::string_view english) {
        m_actions.at(command)->setText(qtext(L(french, english)));
    };
    const auto unmarked = [](QAction* action, const std::string& text) {
        action->setText(MenuMnemonics::escaped(qtext(text)));
    };
    m_fileMenu->setTitle(qtext(L("&Fichier", "&File")));
    title(C::stop, "&Arrêter le scan", "S&top Scan");
    title(C::open, "&Ouvrir un scan…", "&Open Scan…");
    title(C::save, "&Enregistrer le scan…", "Sa&ve Scan…");
    title(C::compare, "&Comparer à un scan…", "&Compare with Scan…");
    title(C::clearComparison, "E&ffacer la comparaison", "C&lear Comparison");
    title(C::importTargets, "&Importer une liste de cibles…", "&Import Target List…");
    title(C::exportScan, "E&xporter…", "&Export…");
    title(C::quit, "&Quitter Quarrymap", "&Quit Quarrymap");

    m_editMenu->setTitle(qtext(L("É&dition", "&Edit")));
    title(C::copyAddress, "&Copier l'adresse IP", "&Copy IP Address");
    title(C::selectAll, "&Tout sélectionner", "Select &All");
    title(C::find, "&Rechercher", "&Find");
    title(C::preferences, "&Préférences…", "&Preferences…");

    m_deviceMenu->setTitle(qtext(L("A&ppareil", "&Device")));
    title(C::nameDevice, "&Nommer l'appareil…", "&Name Device…");
    for (const auto& [command, operation] : kHostOperations) {
        unmarked(m_actions.at(command), hostOperation(operation).title());
    }
    m_connectMenu->setTitle(qtext(L("Se &connecter", "&Connect")));
    for (auto& [connection, action] : m_connectActions) {
        unmarked(action, HostActions::label(connection));
    }

    m_viewMenu->setTitle(qtext(L("&Affichage", "&View")));
    title(C::showUnresponsive, "Afficher les adresses &sans réponse",
          "Show &Unresponsive Addresses");
    m_profileMenu->setTitle(qtext(L("&Profil de scan", "Scan &Profile")));
    m_rescanMenu->setTitle(qtext(L("&Rescan automatique", "&Auto-Rescan")));
    for (auto& [interval, action] : m_rescanActions) {
        unmarked(action, label(interval));
    }

    m_helpMenu->setTitle(qtext(L("Aid&e", "&Help")));
    title(C::help, "&Aide Quarrymap", "Quarrymap &Help");
    title(C::shortcuts, "&Raccourcis clavier", "&Keyboard Shortcuts");
    title(C::checkForUpdates, "Rechercher des &mises à jour…", "Check for &Updates…");
    title(C::about, "À &propos de Quarrymap", "&About Quarrymap");
}

void MenuCommands::markMnemonics() {
    QList<QAction*> titles;
    for (const QMenu* menu : m_menus) {
        titles << menu->menuAction();
        MenuMnemonics::assign(*menu);
    }
    MenuMnemonics::assign(titles);
}

bool MenuCommands::isScanning() const {
    return m_model.scan().progress().state().isScanning();
}

MenuCommands::HostFacts MenuCommands::hostFacts() const {
    return {
        .listed = m_model.scan().hosts().listedCount() > 0,
        .inspecting = m_model.inspectedHost() != nullptr,
        .selection = HostOperationFacts::of(m_model),
    };
}

void MenuCommands::refresh() {
    using C = Command;
    const auto& scan = m_model.scan();
    m_shown = {isScanning(), hostFacts()};
    const bool scanning = m_shown.scanning;
    const bool hasHosts = m_shown.hosts.listed;
    const bool hasSelection = !scan.hosts().selection().empty();
    const bool inspecting = m_shown.hosts.inspecting;
    const auto enable = [this](Command command, bool enabled) {
        m_actions.at(command)->setEnabled(enabled);
    };

    m_actions.at(C::scan)->setText(scanning ? qtext(L("&Scan en cours…", "&Scanning…"))
                                            : qtext(L("&Scanner le réseau", "&Scan Network")));
    enable(C::scan, scan.progress().canStart());
    enable(C::stop, scanning);
    enable(C::save, hasHosts && !m_model.documents().saver().savingFile());
    enable(C::clearComparison, scan.comparison().baseline() != nullptr ||
                                   m_model.documents().baseline().comparingFile());
    enable(C::importTargets, !scanning);
    enable(C::exportScan, hasHosts);

    enable(C::copyAddress, hasSelection);
    enable(C::nameDevice, inspecting);
    for (const auto& [command, operation] : kHostOperations) {
        enable(command, hostOperation(operation).isEnabled(m_shown.hosts.selection));
    }
    m_connectMenu->setEnabled(inspecting);
    m_connectMenu->menuAction()->setEnabled(inspecting);

    m_actions.at(C::toggleSidebar)
        ->setText(m_model.presentation().showSidebar()
                      ? qtext(L("Masquer la &barre latérale", "Hide Side&bar"))
                      : qtext(L("Afficher la &barre latérale", "Show Side&bar")));
    m_actions.at(C::toggleInspector)
        ->setText(m_model.presentation().showInspector()
                      ? qtext(L("Masquer la &fiche", "Hide &Inspector"))
                      : qtext(L("Afficher la &fiche", "Show &Inspector")));
    m_actions.at(C::showUnresponsive)->setChecked(scan.list().showDeadHosts());
    for (auto& [profile, action] : m_profileActions) {
        const auto prefix =
            profile == scan.settings().defaultProfile() ? QStringLiteral("✓ ") : QString();
        action->setText(MenuMnemonics::escaped(prefix + qtext(label(profile))));
    }
    m_rescanActions.at(scan.settings().rescanInterval())->setChecked(true);
    // Once every text of the language is set: the letters of the others are known.
    markMnemonics();
}

} // namespace quarry
