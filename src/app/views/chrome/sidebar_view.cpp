#include "app/views/chrome/sidebar_view.h"

#include <QFrame>
#include <QMenu>
#include <QVBoxLayout>

#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/chrome/bonjour_service_row.h"
#include "app/views/chrome/chrome_text.h"
#include "app/views/chrome/filter_toggle.h"
#include "app/views/chrome/sidebar_row.h"
#include "app/views/chrome/symbol_button.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/keyboard_group.h"
#include "app/views/controls/menu_mnemonics.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/rule.h"
#include "app/views/controls/section_header.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

QVBoxLayout* section(QVBoxLayout* column, int spacing) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    column->addWidget(holder);
    return layout;
}

// Takes every item after the header out of the section; its widgets stay until the new ones
// are in place (see dropLeaving).
void clearAfterHeader(QVBoxLayout* layout, std::vector<QPointer<QWidget>>& leaving) {
    while (layout->count() > 1) {
        QLayoutItem* item = layout->takeAt(1);
        if (QWidget* widget = item->widget()) {
            leaving.emplace_back(widget);
        }
        delete item;
    }
}

PlainLabel* emptyLine(const QString& text) {
    auto* line = new PlainLabel(text, uiFont(11), toQColor(Theme::textFaint));
    line->setWordWrap(true);
    return line;
}

} // namespace

SidebarView::SidebarView(AppModel& model, InterfaceSource interfaces, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_interfaces(std::move(interfaces)),
      m_favouritesButton(new SymbolButton("plus", 11, toQColor(Theme::textDim))),
      m_serviceClear(new SymbolButton("xmark.circle.fill", 11, toQColor(Theme::textDim))),
      m_favouriteMenu(new QMenu(this)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab stops on one row, and the arrow keys move from row to row.
    setFocusPolicy(Qt::NoFocus);
    m_keys = new KeyboardGroup(KeyboardGroup::TabStops::one, this, this);
    for (SymbolButton* button : {m_favouritesButton, m_serviceClear}) {
        FocusRing::attach(button, button->sizeHint().height() / 2.0);
    }
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette colours = content->palette();
    colours.setColor(QPalette::Window, toQColor(Theme::panel));
    content->setPalette(colours);
    viewport()->setPalette(colours);
    viewport()->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(18);

    m_networks = section(column, 6);
    m_networks->addWidget(
        new SectionHeader(localized("Réseaux de cet ordinateur", "This Computer's Networks")));
    column->addWidget(horizontalRule());

    m_favourites = section(column, 6);
    m_favouritesHeader = new SectionHeader(localized("Favoris", "Favorites"), m_favouritesButton);
    m_favourites->addWidget(m_favouritesHeader);
    connect(m_favouritesButton, &QAbstractButton::clicked, this, [this] {
        m_model.presentation().commitRangeEdit();
        m_model.scan().favourites().toggle(m_model.scan().settings().rangeInput());
    });
    column->addWidget(horizontalRule());

    m_services = section(column, 6);
    m_serviceClear->setToolTip(localized("Ne plus filtrer par service", "Clear service filter"));
    connect(m_serviceClear, &QAbstractButton::clicked, this,
            [this] { m_model.scan().list().setFilterService(std::nullopt); });
    m_servicesHeader =
        new SectionHeader(localized("Services Bonjour", "Bonjour Services"), m_serviceClear);
    m_services->addWidget(m_servicesHeader);
    column->addWidget(horizontalRule());

    QVBoxLayout* filters = section(column, 4);
    filters->addWidget(new SectionHeader(localized("Filtres", "Filters")));
    struct Filter {
        QString title;
        const char* symbol;
        std::function<void(bool)> set;
    };
    ScanController& scan = m_model.scan();
    const std::vector<Filter> rows{
        {localized("Ports ouverts", "Open ports"), "scope",
         [&scan](bool on) { scan.list().setFilterHasOpenPorts(on); }},
        {localized("Appareils nommés", "Named devices"), "tag",
         [&scan](bool on) { scan.list().setFilterHasLabel(on); }},
        {localized("Fabricant connu", "Known vendor"), "building.2",
         [&scan](bool on) { scan.list().setFilterHasVendor(on); }},
        {localized("Type identifié", "Identified type"), "sparkles",
         [&scan](bool on) { scan.list().setFilterIdentifiedDevice(on); }},
        {localized("Adresses sans réponse", "Unresponsive addresses"), "circle.dotted",
         [&scan](bool on) { scan.list().chooseShowDeadHosts(on); }},
    };
    for (const Filter& filter : rows) {
        auto* toggle = new FilterToggle(filter.title, filter.symbol);
        connect(toggle, &FilterToggle::toggledTo, this, filter.set);
        filters->addWidget(toggle);
        m_filterRows.push_back(toggle);
    }
    column->addStretch(1);
    setWidget(content);

    const auto rebuildLists = [this] {
        rebuildNetworks();
        rebuildFavourites();
    };
    for (auto signal : {&ScanSettings::rangeInputChanged, &ScanSettings::importedTargetsChanged}) {
        connect(&scan.settings(), signal, this, rebuildLists);
    }
    connect(&scan.favourites(), &FavouriteList::changed, this, rebuildLists);
    connect(&scan.progress(), &RunProgress::scanningChanged, this, &SidebarView::followRunState);
    connect(&scan.list(), &HostListView::scopeFiltersChanged, this, [this] {
        followFilters();
        rebuildServices();
    });
    connect(&scan.list(), &HostListView::showDeadHostsChanged, this, &SidebarView::followFilters);
    for (auto signal : {&MDNSDiscovery::servicesByIPChanged, &MDNSDiscovery::browsingChanged}) {
        connect(&m_model.mdns(), signal, this, &SidebarView::rebuildServices);
    }

    rebuildNetworks();
    rebuildFavourites();
    rebuildServices();
    followFilters();
}

void SidebarView::followRunState() {
    const bool scanning = m_model.scan().progress().state().isScanning();
    for (SidebarRow* row : m_networkRows) {
        row->setEnabled(!scanning);
    }
    for (SidebarRow* row : m_favouriteRows) {
        row->setEnabled(!scanning);
    }
}

void SidebarView::rebuildNetworks() {
    clearAfterHeader(m_networks, m_leaving);
    m_networkRows.clear();
    m_networksEmpty = nullptr;
    const ScanController& scan = m_model.scan();
    const auto interfaces = m_interfaces();
    if (interfaces.empty()) {
        m_networksEmpty = emptyLine(localized("Aucune interface active", "No active interface"));
        m_networks->addWidget(m_networksEmpty);
    }
    for (const NetworkInterfaceInfo& interface : interfaces) {
        auto* row = new SidebarRow(
            std::string(interfaceSymbol(interface)), qtext(interface.cidr()),
            qtext(interface.name) + QStringLiteral(" \u00B7 ") + qtext(interface.ipv4), true);
        row->setSelected(scan.settings().rangeInput() == interface.cidr() &&
                         !scan.settings().importedTargets());
        row->setEnabled(!scan.progress().state().isScanning());
        connect(row, &QAbstractButton::clicked, this,
                [this, interface] { m_model.useInterface(interface); });
        m_networks->addWidget(row);
        m_networkRows.push_back(row);
    }
    dropLeaving();
}

void SidebarView::rebuildFavourites() {
    clearAfterHeader(m_favourites, m_leaving);
    m_favouriteRows.clear();
    m_favouritesEmpty = nullptr;
    const ScanController& scan = m_model.scan();

    const bool saved = scan.favourites().contains(scan.settings().rangeInput());
    m_favouritesButton->setSymbol(saved ? "star.slash" : "plus");
    m_favouritesButton->setToolTip(
        saved ? localized("Retirer la plage actuelle des favoris",
                          "Remove current range from favorites")
              : localized("Garder la plage actuelle", "Save current range"));
    m_favouritesButton->setEnabled(!scan.settings().rangeInput().empty() &&
                                   !scan.settings().importedTargets());

    m_favouritesShown = scan.favourites().ranges();
    if (m_favouritesShown.empty()) {
        m_favouritesEmpty =
            emptyLine(localized("Gardez ici vos réseaux habituels : \u2606 à côté de la plage.",
                                "Save your usual networks here: \u2606 next to the range."));
        m_favourites->addWidget(m_favouritesEmpty);
    }
    for (std::size_t index = 0; index < m_favouritesShown.size(); ++index) {
        const SavedRange& favourite = m_favouritesShown[index];
        const QString range = shownText(favourite.range);
        SidebarRow* row =
            favourite.name
                ? new SidebarRow("star.fill",
                                 favourite.name->empty() ? range : shownText(*favourite.name),
                                 range, false)
                : new SidebarRow("star.fill", range, std::nullopt, true);
        row->setSelected(scan.settings().rangeInput() == favourite.range &&
                         !scan.settings().importedTargets());
        row->setEnabled(!scan.progress().state().isScanning());
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QAbstractButton::clicked, this,
                [this, favourite] { chooseFavourite(m_model, favourite); });
        connect(row, &QWidget::customContextMenuRequested, this,
                [this, index, row](const QPoint& at) {
                    showFavouriteMenu(index, row->mapToGlobal(at));
                });
        m_favourites->addWidget(row);
        m_favouriteRows.push_back(row);
    }
    dropLeaving();
}

QMenu* SidebarView::favouriteMenu(std::size_t index) {
    m_favouriteMenu->clear();
    if (index >= m_favouritesShown.size()) {
        return m_favouriteMenu;
    }
    const SavedRange favourite = m_favouritesShown[index];
    QAction* rename = m_favouriteMenu->addAction(localized("Renommer…", "Rename…"));
    connect(rename, &QAction::triggered, this,
            [this, favourite] { m_model.presentation().setRenamingRange(favourite); });
    QAction* scanNow = m_favouriteMenu->addAction(localized("Scanner maintenant", "Scan Now"));
    scanNow->setEnabled(!m_model.scan().progress().state().isScanning());
    connect(scanNow, &QAction::triggered, this, [this, favourite] {
        chooseFavourite(m_model, favourite);
        m_model.startScan();
    });
    m_favouriteMenu->addSeparator();
    QAction* remove =
        m_favouriteMenu->addAction(localized("Retirer des favoris", "Remove from Favorites"));
    remove->setIcon(symbolIcon("trash", 11, toQColor(Theme::danger)));
    connect(remove, &QAction::triggered, this,
            [this, favourite] { m_model.scan().favourites().remove(favourite.range); });
    MenuMnemonics::assign(*m_favouriteMenu);
    return m_favouriteMenu;
}

void SidebarView::showFavouriteMenu(std::size_t index, const QPoint& where) {
    favouriteMenu(index)->popup(where);
}

void SidebarView::rebuildServices() {
    clearAfterHeader(m_services, m_leaving);
    m_serviceRows.clear();
    m_servicesEmpty = nullptr;
    ScanController& scan = m_model.scan();
    const auto& filter = scan.list().filter().service;

    m_serviceClear->setVisible(filter.has_value());

    const auto catalogue = m_model.mdns().serviceCatalog();
    if (catalogue.empty()) {
        m_servicesEmpty =
            emptyLine(m_model.mdns().isBrowsing()
                          ? localized("À l'écoute du réseau…", "Listening on the network…")
                          : localized("Écoute Bonjour arrêtée", "Bonjour listening stopped"));
        m_services->addWidget(m_servicesEmpty);
    }
    for (const ServiceCatalogEntry& entry : catalogue) {
        const QString name = qtext(MDNSDiscovery::displayService(entry.type));
        auto* row = new BonjourServiceRow(name, entry.count);
        row->setSelected(filter == entry.type);
        row->setToolTip(plainToolTip(
            localized("N'afficher que les appareils offrant ", "Only show devices offering ") +
            name));
        const std::string type = entry.type;
        connect(row, &QAbstractButton::clicked, this, [this, type] {
            ScanController& scan = m_model.scan();
            scan.list().setFilterService(scan.list().filter().service == type
                                             ? std::nullopt
                                             : std::optional<std::string>(type));
        });
        m_services->addWidget(row);
        m_serviceRows.push_back(row);
    }
    dropLeaving();
}

void SidebarView::followFilters() {
    const ScanController& scan = m_model.scan();
    const bool states[] = {scan.list().filter().hasOpenPorts, scan.list().filter().hasLabel,
                           scan.list().filter().hasVendor, scan.list().filter().identifiedDevice,
                           scan.list().showDeadHosts()};
    for (std::size_t i = 0; i < m_filterRows.size(); ++i) {
        m_filterRows[i]->setOn(states[i]);
    }
}

// The rows that left their section go once the keys know the new ones, so that a row that
// held the focus hands it to the row that takes its place. Widgets are deleted on the next turn
// of the event loop: a row may rebuild its own section from its click.
void SidebarView::dropLeaving() {
    m_keys->setItems(keyItems());
    for (const QPointer<QWidget>& widget : m_leaving) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    }
    m_leaving.clear();
}

// The buttons the keyboard walks, top to bottom.
std::vector<QAbstractButton*> SidebarView::keyItems() const {
    std::vector<QAbstractButton*> items(m_networkRows.begin(), m_networkRows.end());
    items.push_back(m_favouritesButton);
    items.insert(items.end(), m_favouriteRows.begin(), m_favouriteRows.end());
    items.push_back(m_serviceClear);
    items.insert(items.end(), m_serviceRows.begin(), m_serviceRows.end());
    items.insert(items.end(), m_filterRows.begin(), m_filterRows.end());
    return items;
}

QStringList SidebarView::emptyLines() const {
    QStringList lines;
    for (const QLabel* line : {m_networksEmpty, m_favouritesEmpty, m_servicesEmpty}) {
        if (line) {
            lines << line->text();
        }
    }
    return lines;
}

} // namespace quarry
