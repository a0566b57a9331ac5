#include "app/views/chrome/top_bar.h"

#include <QActionGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <filesystem>
#include <utility>

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/chrome/chrome_text.h"
#include "app/views/chrome/imported_targets_chip.h"
#include "app/views/chrome/network_menu_button.h"
#include "app/views/chrome/profile_picker.h"
#include "app/views/chrome/profile_segment.h"
#include "app/views/chrome/pulsing_dot.h"
#include "app/views/chrome/search_field.h"
#include "app/views/chrome/subnet_calculator_popover.h"
#include "app/views/chrome/symbol_button.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/icon_button.h"
#include "app/views/controls/keyboard_group.h"
#include "app/views/controls/menu_mnemonics.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/text_button.h"
#include "app/views/host_operation.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"
#include "core/model/persisted_store.h"

namespace quarry {

namespace {

constexpr int kHeight = 44;
constexpr int kRangeFieldWidth = 236;
constexpr qreal kMenuSymbolSize = 11;

QWidget* divider() {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(2, 0, 2, 0);
    auto* line = new QFrame;
    line->setFixedSize(1, 16);
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, whiteAt(0.12));
    line->setPalette(colours);
    layout->addWidget(line);
    return holder;
}

QIcon menuSymbol(std::string_view name) {
    return symbolIcon(name, kMenuSymbolSize, toQColor(Theme::text));
}

// "eth0 · 192.168.1.0/24  (192.168.1.23)": two spaces before the parenthesis.
QString interfaceEntry(const NetworkInterfaceInfo& interface) {
    return qtext(interface.name) + QStringLiteral(" \u00B7 ") + qtext(interface.cidr()) +
           QStringLiteral("  (") + qtext(interface.ipv4) + QStringLiteral(")");
}

} // namespace

TopBar::TopBar(AppModel& model, InterfaceSource interfaces, QWidget* parent)
    : QWidget(parent), m_model(model), m_interfaces(std::move(interfaces)),
      m_sidebarToggle(new IconButton("sidebar.left")), m_networkButton(new NetworkMenuButton),
      m_networkMenu(new QMenu(this)),
      m_rangeField(
          new CommitField(QString(), QStringLiteral("192.168.1.0/24, 10.0.0.1-10.0.0.50"), true)),
      m_importedChip(new ImportedTargetsChip), m_star(new IconButton("star")),
      m_scanButton(new TextButton), m_stopDot(new PulsingDot(this)),
      m_profilePicker(new ProfilePicker), m_toolsButton(new IconButton("wrench.and.screwdriver")),
      m_toolsMenu(new QMenu(this)), m_searchField(new SearchField),
      m_inspectorToggle(new IconButton("sidebar.right")),
      m_calculator(new SubnetCalculatorPopover(model, m_toolsButton)) {
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);

    m_sidebarToggle->setHelpText(withShortcut(
        localized("Afficher ou masquer la barre latérale", "Show or hide the sidebar"), u"⌥⌘S"));
    m_sidebarToggle->setTint(toQColor(Theme::accent));
    connect(m_sidebarToggle, &QAbstractButton::clicked, this, [this] {
        m_model.presentation().setShowSidebar(!m_model.presentation().showSidebar());
    });

    m_networkButton->setToolTip(localized("Choisir un réseau de cet ordinateur ou un favori",
                                          "Choose a network of this computer or a favorite"));
    connect(m_networkButton, &QAbstractButton::clicked, this, [this] {
        networkMenu()->popup(
            m_networkButton->mapToGlobal(QPoint(0, m_networkButton->height() + 2)));
    });

    // The range field and the search field give way first where the window is narrow, so that
    // no control ever covers another.
    m_rangeField->setPreferredWidth(kRangeFieldWidth);
    m_rangeField->setToolTip(localized(
        "Adresse, CIDR ou plage ; plusieurs valeurs séparées par des virgules. Entrée lance le "
        "scan.",
        "Address, CIDR, or range; multiple values separated by commas. Return starts the scan."));
    connect(m_rangeField, &CommitField::committed, this,
            [this](const QString& text) { m_model.setRange(text.toStdString()); });
    connect(m_rangeField, &CommitField::submitted, this, &TopBar::submitRange);
    // A typed range is handed over only by Return or by leaving the field: until then the star
    // and the Scan button answer for what is typed, and a click hands it over first.
    connect(m_rangeField, &QLineEdit::textEdited, this, [this] {
        m_model.editRange();
        followStar();
        followRunState();
    });
    connect(m_importedChip, &ImportedTargetsChip::cleared, this,
            [this] { m_model.scan().settings().setImportedTargets(std::nullopt); });

    m_star->setTint(toQColor(Theme::accent));
    connect(m_star, &QAbstractButton::clicked, this, [this] {
        m_rangeField->commit();
        m_model.scan().favourites().toggle(m_model.scan().settings().rangeInput());
    });

    connect(m_scanButton, &QAbstractButton::clicked, this, &TopBar::scanOrStop);
    m_scanButton->installEventFilter(this);
    m_stopDot->hide();

    connect(m_profilePicker, &ProfilePicker::chosen, this,
            [this](ScanProfile profile) { m_model.scan().settings().chooseProfile(profile); });

    m_toolsButton->setHelpText(
        localized("Outils : import, sous-réseau, ports, Wake-on-LAN, rescan",
                  "Tools: import, subnet calculator, ports, Wake-on-LAN, auto-rescan"));
    connect(m_toolsButton, &QAbstractButton::clicked, this, [this] {
        toolsMenu()->popup(m_toolsButton->mapToGlobal(QPoint(0, m_toolsButton->height() + 2)));
    });

    m_searchField->setPlaceholder(localized("Rechercher", "Search"));
    m_searchField->setToolTip(withShortcut(
        localized("Filtrer par adresse, nom, fabricant, MAC, modèle, service ou étiquette",
                  "Filter by address, name, vendor, MAC, model, service, or label"),
        u"⌘F"));
    connect(m_searchField, &SearchField::textEdited, this, [this](const QString& text) {
        m_model.scan().list().setSearchQuery(text.toStdString());
    });

    m_inspectorToggle->setHelpText(
        withShortcut(localized("Afficher ou masquer la fiche de l'appareil",
                               "Show or hide the device inspector"),
                     u"⌥⌘I"));
    m_inspectorToggle->setTint(toQColor(Theme::accent));
    connect(m_inspectorToggle, &QAbstractButton::clicked, this,
            [this] { m_model.presentation().toggleInspector(); });

    row->addWidget(m_sidebarToggle);
    row->addWidget(divider());
    row->addWidget(m_networkButton);
    row->addWidget(m_rangeField);
    row->addWidget(m_importedChip);
    row->addWidget(m_star);
    row->addWidget(divider());
    row->addWidget(m_scanButton);
    row->addWidget(m_profilePicker);
    row->addWidget(m_toolsButton);
    row->addStretch(1);
    row->addSpacing(6 - row->spacing());
    row->addWidget(m_searchField);
    row->addWidget(m_inspectorToggle);
    reachButtonsFromKeyboard();

    ScanController& scan = m_model.scan();
    connect(&m_model.presentation(), &WindowPresentation::showSidebarChanged, this,
            [this] { m_sidebarToggle->setActive(m_model.presentation().showSidebar()); });
    connect(&m_model.presentation(), &WindowPresentation::showInspectorChanged, this,
            [this] { m_inspectorToggle->setActive(m_model.presentation().showInspector()); });
    connect(&scan.settings(), &ScanSettings::defaultProfileChanged, this,
            [this] { m_profilePicker->setProfile(m_model.scan().settings().defaultProfile()); });
    connect(&m_model.presentation(), &WindowPresentation::searchFocusRequested, this,
            [this] { m_searchField->takeFocus(); });
    connect(&m_model.presentation(), &WindowPresentation::rangeEditCommitRequested, m_rangeField,
            &CommitField::commit);
    connect(&scan.settings(), &ScanSettings::rangeInputChanged, this, &TopBar::followRange);
    connect(&scan.settings(), &ScanSettings::importedTargetsChanged, this,
            &TopBar::followImportedTargets);
    connect(&scan.progress(), &RunProgress::scanningChanged, this, &TopBar::followRunState);
    connect(&scan.progress(), &RunProgress::canStartChanged, this, &TopBar::followRunState);
    connect(&scan.favourites(), &FavouriteList::changed, this, &TopBar::followStar);
    connect(&scan.list(), &HostListView::searchQueryChanged, this,
            [this] { m_searchField->setText(qtext(m_model.scan().list().searchQuery())); });

    m_sidebarToggle->setActive(m_model.presentation().showSidebar());
    m_inspectorToggle->setActive(m_model.presentation().showInspector());
    m_profilePicker->setProfile(scan.settings().defaultProfile());
    m_searchField->setText(qtext(scan.list().searchQuery()));
    followRange();
    followImportedTargets();
    followRunState();
}

// Every button is a stop of the Tab chain, marked while it holds the focus; the arrows move
// along the bar from one to the next.
void TopBar::reachButtonsFromKeyboard() {
    for (IconButton* button : {m_sidebarToggle, m_star, m_toolsButton, m_inspectorToggle}) {
        FocusRing::attach(button, IconButton::cornerRadius);
    }
    FocusRing::attach(m_scanButton, TextButton::cornerRadius);
    SymbolButton* clear = m_importedChip->clearButton();
    FocusRing::attach(clear, clear->sizeHint().height() / 2.0);
    std::vector<QAbstractButton*> buttons{m_sidebarToggle, m_networkButton, clear, m_star,
                                          m_scanButton};
    for (ScanProfile profile : CaseList<ScanProfile>::values) {
        buttons.push_back(m_profilePicker->segment(profile));
    }
    buttons.push_back(m_toolsButton);
    buttons.push_back(m_inspectorToggle);
    auto* keys = new KeyboardGroup(KeyboardGroup::TabStops::each, nullptr, this);
    keys->setItems(buttons);
}

bool TopBar::isScanning() const {
    return m_model.scan().progress().state().isScanning();
}

QMenu* TopBar::networkMenu() {
    buildNetworkMenu();
    return m_networkMenu;
}

QMenu* TopBar::toolsMenu() {
    buildToolsMenu();
    return m_toolsMenu;
}

void TopBar::buildNetworkMenu() {
    m_networkMenu->clear();
    const auto interfaces = m_interfaces();
    for (const auto& interface : interfaces) {
        QAction* entry = m_networkMenu->addAction(menuSymbol(interfaceSymbol(interface)),
                                                  plainMenuText(interfaceEntry(interface)));
        connect(entry, &QAction::triggered, this,
                [this, interface] { m_model.useInterface(interface); });
    }
    if (interfaces.empty()) {
        QAction* none = m_networkMenu->addAction(
            localized("Aucune interface réseau active", "No active network interface"));
        none->setEnabled(false);
    }
    m_networkMenu->addSeparator();
    for (const SavedRange& favourite : m_model.scan().favourites().ranges()) {
        QAction* entry =
            m_networkMenu->addAction(menuSymbol("star"), plainMenuText(favourite.displayTitle()));
        connect(entry, &QAction::triggered, this,
                [this, favourite] { chooseFavourite(m_model, favourite); });
    }
    MenuMnemonics::assign(*m_networkMenu);
}

void TopBar::buildToolsMenu() {
    m_toolsMenu->clear();
    const bool scanning = isScanning();

    QAction* import =
        m_toolsMenu->addAction(localized("Importer une liste de cibles…", "Import Target List…"));
    import->setEnabled(!scanning);
    connect(import, &QAction::triggered, this,
            [this] { m_model.documents().importTargetsPanel(); });

    QAction* calculator =
        m_toolsMenu->addAction(localized("Calculateur de sous-réseau…", "Subnet Calculator…"));
    connect(calculator, &QAction::triggered, this, &TopBar::openSubnetCalculator);
    m_toolsMenu->addSeparator();

    // Titles of their own here, where nothing else says that they act on the selection.
    const auto selection = HostOperationFacts::of(m_model);
    const std::pair<HostOperation, QString> onSelection[] = {
        {HostOperation::scanPorts,
         localized("Analyser les ports de la sélection…", "Scan Ports on Selection…")},
        {HostOperation::wakeOnLAN,
         localized("Wake-on-LAN sur la sélection", "Wake-on-LAN on Selection")},
    };
    for (const auto& [operation, title] : onSelection) {
        QAction* item = m_toolsMenu->addAction(title);
        item->setEnabled(hostOperation(operation).isEnabled(selection));
        connect(item, &QAction::triggered, this,
                [this, operation] { hostOperation(operation).run(m_model); });
    }
    m_toolsMenu->addSeparator();

    QMenu* rescan = m_toolsMenu->addMenu(localized("Rescan automatique", "Auto-Rescan"));
    auto* choices = new QActionGroup(rescan);
    for (RescanInterval interval : CaseList<RescanInterval>::values) {
        QAction* entry = rescan->addAction(qtext(menuLabel(interval)));
        entry->setCheckable(true);
        entry->setChecked(interval == m_model.scan().settings().rescanInterval());
        choices->addAction(entry);
        connect(entry, &QAction::triggered, this,
                [this, interval] { m_model.scan().settings().chooseRescanInterval(interval); });
    }
    MenuMnemonics::assign(*m_toolsMenu);
}

void TopBar::openSubnetCalculator() {
    m_rangeField->commit();
    if (m_model.inputs().subnetInput().empty()) {
        m_model.inputs().setSubnetInput(m_model.scan().settings().rangeInput());
    }
    m_model.presentation().setPresented(Presentation::subnetCalculator, true);
}

void TopBar::followRange() {
    const ScanController& scan = m_model.scan();
    m_rangeField->setValue(qtext(scan.settings().rangeInput()));
    const NetworkMenuLabel label = networkMenuLabel(scan.settings().rangeInput(), m_interfaces());
    m_networkButton->setLabel(label.symbol, shownText(label.title));
    followStar();
}

void TopBar::followImportedTargets() {
    const auto& imported = m_model.scan().settings().importedTargets();
    if (imported) {
        m_importedChip->setList(
            QString::fromStdString(std::filesystem::path(imported->url).filename().string()),
            int(imported->targets.size()));
    }
    m_rangeField->setVisible(!imported);
    m_importedChip->setVisible(imported.has_value());
    followStar();
}

void TopBar::followStar() {
    const ScanController& scan = m_model.scan();
    const std::string range = enteredRange();
    const bool saved = scan.favourites().contains(range);
    m_star->setSymbol(saved ? "star.fill" : "star");
    m_star->setHelpText(
        saved ? localized("Retirer ce réseau des favoris", "Remove this network from favorites")
              : localized("Garder ce réseau en favori", "Save this network as a favorite"));
    m_star->setEnabled(!range.empty() && !scan.settings().importedTargets());
}

void TopBar::followRunState() {
    const bool scanning = isScanning();
    m_networkButton->setEnabled(!scanning);
    if (scanning && m_rangeField->hasFocus()) {
        emit rangeFocusReleased();
    }
    m_rangeField->setEnabled(!scanning);
    m_importedChip->clearButton()->setEnabled(!scanning);
    m_profilePicker->setEnabled(!scanning);
    if (scanning) {
        m_scanButton->setTitle(localized("Arrêter", "Stop"));
        m_scanButton->setSymbol("stop.fill");
        m_scanButton->setProminent(false);
        m_scanButton->setDestructive(true);
        m_scanButton->setEnabled(true);
        m_scanButton->setToolTip(withShortcut(localized("Arrêter le scan", "Stop scan"), u"⌘."));
    } else {
        m_scanButton->setTitle(localized("Scanner", "Scan"));
        m_scanButton->setSymbol("dot.radiowaves.left.and.right");
        m_scanButton->setProminent(true);
        m_scanButton->setDestructive(false);
        m_scanButton->setEnabled(m_model.scan().progress().canStart() ||
                                 !m_rangeField->enteredText().trimmed().isEmpty());
        m_scanButton->setToolTip(
            withShortcut(localized("Découvrir les appareils", "Discover devices"), u"⌘R"));
    }
    m_stopDot->setVisible(scanning);
    placeStopDot();
}

void TopBar::scanOrStop() {
    m_rangeField->commit();
    if (isScanning()) {
        m_model.scan().stop();
    } else {
        m_model.startScan();
    }
}

std::string TopBar::enteredRange() const {
    return m_rangeField->enteredText().toStdString();
}

void TopBar::submitRange() {
    if (!isScanning() && m_model.scan().progress().canStart()) {
        m_model.startScan();
    }
}

void TopBar::placeStopDot() {
    // The dot's centre sits 1 px in from the button's top-right corner: a 6 px circle in the
    // corner, moved 2 px right and 2 px up.
    const QRect button = m_scanButton->geometry();
    const QPoint centre(button.right() + 1 - 3 + 2, button.top() + 3 - 2);
    m_stopDot->move(centre - QPoint(m_stopDot->width() / 2, m_stopDot->height() / 2));
    m_stopDot->raise();
}

bool TopBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scanButton &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeStopDot();
    }
    return QWidget::eventFilter(watched, event);
}

void TopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStopDot();
}

void TopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Theme::panel));
    painter.fillRect(QRect(0, height() - 1, width(), 1), toQColor(Theme::separator));
}

} // namespace quarry
