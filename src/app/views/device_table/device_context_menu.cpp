#include "app/views/device_table/device_context_menu.h"

#include "app/model/app_model.h"
#include "app/model/device/host_actions.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/connection_symbol.h"
#include "app/views/controls/menu_mnemonics.h"
#include "app/views/controls/outside_text.h"
#include "app/views/host_operation.h"
#include "app/views/symbols.h"
#include "app/views/text.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

constexpr qreal kMenuSymbolSize = 12;

} // namespace

DeviceContextMenu::DeviceContextMenu(AppModel& model, Targets targets, QWidget* parent)
    : QMenu(parent), m_model(model), m_targets(std::move(targets)),
      m_facts(HostOperationFacts::of(model, m_targets)) {
    const Listed listed = listedTargets();
    if (listed.count == 1) {
        buildSingle(*listed.first);
    } else {
        buildMultiple(listed.count);
    }
    MenuMnemonics::assign(*this);
}

DeviceContextMenu::DeviceContextMenu(AppModel& model, std::set<Uuid> ids, QWidget* parent)
    : DeviceContextMenu(model, Targets(std::move(ids)), parent) {}

DeviceContextMenu::Listed DeviceContextMenu::listedTargets() const {
    const ScanHosts& hosts = m_model.scan().hosts();
    if (!m_targets) {
        const auto first = hosts.selection().first();
        return {hosts.selection().size(),
                first ? std::optional<Host>(hosts.all()[*first]) : std::nullopt};
    }
    const auto positions = hosts.positionsOfIds(*m_targets);
    return {positions.size(),
            positions.empty() ? std::nullopt : std::optional<Host>(hosts.all()[positions.front()])};
}

QAction* DeviceContextMenu::addItem(const std::string& title, std::function<void()> action) {
    QAction* item = addAction(plainMenuText(title));
    connect(item, &QAction::triggered, this, std::move(action));
    return item;
}

void DeviceContextMenu::showInspector() {
    if (m_targets) {
        m_model.scan().hosts().setSelection(*m_targets);
    }
    if (!m_model.presentation().showInspector()) {
        m_model.presentation().setShowInspector(true);
    }
}

void DeviceContextMenu::addOperation(HostOperation operation) {
    addItem(hostOperation(operation).title(), [this, operation] {
        runOperation(operation);
    })->setEnabled(hostOperation(operation).isEnabled(m_facts));
}

void DeviceContextMenu::runOperation(HostOperation operation) {
    // The menu's removal goes without a word, as it does for given hosts: the flash of a
    // count belongs to the Device menu's command.
    if (!m_targets && operation == HostOperation::remove) {
        m_model.scan().deleteSelectedHosts();
        return;
    }
    hostOperation(operation).run(m_model, m_targets);
}

void DeviceContextMenu::buildSingle(const Host& host) {
    const std::string ip = host.ip;
    addItem(L("Fiche de l'appareil", "Device Inspector"), [this] { showInspector(); });
    addItem(L("Nommer…", "Name…"), [this] {
        showInspector();
        m_model.presentation().requestLabelFocus();
    });
    addSeparator();

    QMenu* connectMenu = addMenu(qtext(L("Se connecter", "Connect")));
    const QColor symbolColour = toQColor(Theme::textDim);
    for (const auto connection : CaseList<HostActions::Connection>::values) {
        QAction* item = connectMenu->addAction(
            symbolIcon(connectionSymbol(connection), kMenuSymbolSize, symbolColour),
            qtext(HostActions::label(connection)));
        connect(item, &QAction::triggered, this,
                [this, connection, ip] { m_model.hostActions().open(connection, ip); });
    }
    addOperations();
    addSeparator();

    addItem(L("Copier l'adresse IP", "Copy IP Address"),
            [this, ip] { m_model.copy(ip, L("Adresse", "Address")); });
    if (const auto name = host.displayName()) {
        addItem(L("Copier le nom", "Copy Name"),
                [this, name = *name] { m_model.copy(name, L("Nom", "Name")); });
    }
    if (host.mac) {
        addItem(L("Copier l'adresse MAC", "Copy MAC Address"),
                [this, mac = *host.mac] { m_model.copy(mac, L("Adresse MAC", "MAC address")); });
    }
    addSeparator();
    addOperation(HostOperation::remove);
}

void DeviceContextMenu::buildMultiple(std::size_t count) {
    const std::string heading = std::to_string(count) + " " +
                                (count <= 1 ? L("appareil sélectionné", "selected device")
                                            : L("appareils sélectionnés", "selected devices"));
    addAction(qtext(heading))->setEnabled(false);
    addSeparator();
    addOperations();
    addSeparator();
    addOperation(HostOperation::copyAddresses);
    addSeparator();
    addOperation(HostOperation::remove);
}

void DeviceContextMenu::addOperations() {
    for (const auto operation :
         {HostOperation::scanPorts, HostOperation::refresh, HostOperation::wakeOnLAN}) {
        addOperation(operation);
    }
}

} // namespace quarry
