#pragma once

#include <QMenu>

#include <set>
#include <vector>

#include "app/views/host_operation.h"
#include "core/model/host.h"
#include "core/model/uuid.h"

namespace quarry {

class AppModel;

// The right-click menu of the device list for a set of host ids: the single-device layout when
// exactly one id names a listed host, else the multi-device layout headed by the count. Values
// (address, name, MAC) are read when the menu is built. Ids that name no host are left out of
// the layout but still handed to the operations that take ids.
class DeviceContextMenu : public QMenu {
    Q_OBJECT

public:
    DeviceContextMenu(AppModel& model, std::set<Uuid> ids, QWidget* parent = nullptr);

    // The listed hosts among the ids, in list order.
    const std::vector<Host>& hosts() const { return m_hosts; }

private:
    void buildSingle(const Host& host);
    void buildMultiple();
    // Scan Ports, Refresh and Wake-on-LAN, the block both layouts share.
    void addOperations();
    void addOperation(HostOperation operation);
    QAction* addItem(const std::string& title, std::function<void()> action);
    void showInspector();

    AppModel& m_model;
    std::set<Uuid> m_ids;
    std::vector<Host> m_hosts;
    HostOperationFacts m_facts;
};

} // namespace quarry
