#include "app/views/host_operation.h"

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "core/model/localization.h"

#include <algorithm>
#include <array>

namespace quarry {

namespace {

using Targets = HostOperationTraits::Targets;

bool hasTargets(const HostOperationFacts& facts) {
    return facts.hasTargets;
}

// The model ignores a refresh or a port scan while a scan runs.
bool hasTargetsAndIdle(const HostOperationFacts& facts) {
    return facts.hasTargets && !facts.scanning;
}

bool anyHasMAC(const HostOperationFacts& facts) {
    return facts.anyHasMAC;
}

// Given hosts become the selection first where the model acts on the selection only.
void selectTargets(AppModel& model, const Targets& ids) {
    if (ids) {
        model.scan().hosts().setSelection(*ids);
    }
}

void scanPorts(AppModel& model, const Targets& ids) {
    model.beginPortScan(ids);
}

void refresh(AppModel& model, const Targets& ids) {
    selectTargets(model, ids);
    model.refreshSelected();
}

void wakeOnLAN(AppModel& model, const Targets& ids) {
    if (ids) {
        model.scan().runWakeOnLAN(*ids);
    } else {
        model.wakeSelected();
    }
}

void copyAddresses(AppModel& model, const Targets& ids) {
    selectTargets(model, ids);
    model.copySelectedIPs();
}

// Removing the selection flashes how many went; given hosts (a row's menu, a host's page) go
// without a word.
void remove(AppModel& model, const Targets& ids) {
    if (ids) {
        model.scan().deleteHosts(*ids);
    } else {
        model.deleteSelected();
    }
}

// One row per operation, in the enumeration's order.
constexpr std::array kTraits{
    HostOperationTraits{HostOperation::scanPorts, "Analyser les ports…", "Scan Ports…",
                        Qt::CTRL | Qt::Key_P, "scope", hasTargetsAndIdle, scanPorts},
    HostOperationTraits{HostOperation::refresh, "Actualiser", "Refresh",
                        Qt::CTRL | Qt::SHIFT | Qt::Key_R, "arrow.clockwise", hasTargetsAndIdle,
                        refresh},
    HostOperationTraits{HostOperation::wakeOnLAN, "Wake-on-LAN", "Wake-on-LAN",
                        Qt::CTRL | Qt::SHIFT | Qt::Key_W, "power", anyHasMAC, wakeOnLAN},
    // Ctrl+C is the Edit menu's Copy.
    HostOperationTraits{HostOperation::copyAddresses, "Copier les adresses IP", "Copy IP Addresses",
                        std::nullopt, "doc.on.doc", hasTargets, copyAddresses},
    HostOperationTraits{HostOperation::remove, "Retirer de la liste", "Remove from List",
                        Qt::CTRL | Qt::Key_Backspace, "trash", hasTargets, remove},
};
static_assert([] {
    for (std::size_t i = 0; i < kTraits.size(); ++i) {
        if (kTraits[i].operation != static_cast<HostOperation>(i)) {
            return false;
        }
    }
    return true;
}());

} // namespace

HostOperationFacts HostOperationFacts::of(const AppModel& model, const Targets& ids) {
    const ScanController& scan = model.scan();
    const bool scanning = scan.progress().state().isScanning();
    if (ids) {
        return {
            .hasTargets = !ids->empty(),
            .anyHasMAC = std::any_of(ids->begin(), ids->end(),
                                     [&scan](const Uuid& id) {
                                         const Host* host = scan.hosts().find(id);
                                         return host && host->mac.has_value();
                                     }),
            .scanning = scanning,
        };
    }
    // The selection by its positions: every shown host selected is no million look-ups.
    const auto& hosts = scan.hosts().all();
    bool anyHasMAC = false;
    scan.hosts().selection().forEach([&](std::size_t position) {
        anyHasMAC = hosts[position].mac.has_value();
        return !anyHasMAC;
    });
    return {
        .hasTargets = !scan.hosts().selection().empty(),
        .anyHasMAC = anyHasMAC,
        .scanning = scanning,
    };
}

std::string HostOperationTraits::title() const {
    return L(frenchTitle, englishTitle);
}

QKeySequence HostOperationTraits::shortcut() const {
    return key ? QKeySequence(*key) : QKeySequence();
}

bool HostOperationTraits::isEnabled(const HostOperationFacts& facts) const {
    return enabledFor(facts);
}

void HostOperationTraits::run(AppModel& model, const Targets& ids) const {
    runOn(model, ids);
}

const HostOperationTraits& hostOperation(HostOperation operation) {
    return kTraits.at(static_cast<std::size_t>(operation));
}

} // namespace quarry
