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

DeviceContextMenu::DeviceContextMenu(AppModel& model, std::set<Uuid> ids, QWidget* parent)
    : QMenu(parent), m_model(model), m_ids(std::move(ids)),
      m_facts(HostOperationFacts::of(model, m_ids)) {
    for (const Host& host : model.scan().hosts().all()) {
        if (m_ids.contains(host.id)) {
            m_hosts.push_back(host);
        }
    }
    if (m_hosts.size() == 1) {
        buildSingle(m_hosts.front());
    } else {
        buildMultiple();
    }
    MenuMnemonics::assign(*this);
}

QAction* DeviceContextMenu::addItem(const std::string& title, std::function<void()> action) {
    QAction* item = addAction(plainMenuText(title));
    connect(item, &QAction::triggered, this, std::move(action));
    return item;
}

void DeviceContextMenu::showInspector() {
    m_model.scan().hosts().setSelection(m_ids);
    if (!m_model.presentation().showInspector()) {
        m_model.presentation().setShowInspector(true);
    }
}

void DeviceContextMenu::addOperation(HostOperation operation) {
    addItem(hostOperation(operation).title(), [this, operation] {
        hostOperation(operation).run(m_model, m_ids);
    })->setEnabled(hostOperation(operation).isEnabled(m_facts));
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

void DeviceContextMenu::buildMultiple() {
    const auto count = m_hosts.size();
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
