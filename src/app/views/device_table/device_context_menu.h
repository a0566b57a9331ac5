#pragma once

#include <QMenu>

#include <cstddef>
#include <optional>
#include <set>

#include "app/views/host_operation.h"
#include "core/model/host.h"
#include "core/model/uuid.h"

namespace quarry {

class AppModel;

// The right-click menu of the device list for a set of host ids, or for the selection: the
// single-device layout when exactly one listed host is its target, else the multi-device layout
// headed by the count. Values (address, name, MAC) are read when the menu is built. Ids that
// name no host are left out of the layout but still handed to the operations that take ids. On
// the selection, the operations act on it as it is when chosen, read by its positions: a
// million hosts selected are not a million ids.
class DeviceContextMenu : public QMenu {
    Q_OBJECT

public:
    using Targets = HostOperationTraits::Targets;

    // `targets` none: the selection.
    DeviceContextMenu(AppModel& model, Targets targets, QWidget* parent = nullptr);
    DeviceContextMenu(AppModel& model, std::set<Uuid> ids, QWidget* parent = nullptr);

private:
    // The listed hosts among the targets: how many, and the first of them in list order.
    struct Listed {
        std::size_t count = 0;
        std::optional<Host> first;
    };
    Listed listedTargets() const;
    void runOperation(HostOperation operation);
    void buildSingle(const Host& host);
    void buildMultiple(std::size_t count);
    // Scan Ports, Refresh and Wake-on-LAN, the block both layouts share.
    void addOperations();
    void addOperation(HostOperation operation);
    QAction* addItem(const std::string& title, std::function<void()> action);
    void showInspector();

    AppModel& m_model;
    Targets m_targets;
    HostOperationFacts m_facts;
};

} // namespace quarry
