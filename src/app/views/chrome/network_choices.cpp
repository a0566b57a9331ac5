#include "app/views/chrome/network_choices.h"

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "core/model/localization.h"
#include "core/model/persisted_store.h"
#include "core/text/unicode_text.h"

namespace quarry {

InterfaceSource systemInterfaces() {
    return [] { return NetworkInterface::scannableInterfaces(); };
}

std::string_view interfaceSymbol(const NetworkInterfaceInfo& interface) {
    return interface.isVPN() ? "lock.shield" : "wifi";
}

NetworkMenuLabel networkMenuLabel(std::string_view rangeInput,
                                  const std::vector<NetworkInterfaceInfo>& interfaces) {
    const std::string_view range = text::trimSpacesAndTabs(rangeInput);
    for (const auto& interface : interfaces) {
        if (interface.cidr() == range) {
            return {interface.isVPN() ? "lock.shield" : "network", interface.name};
        }
    }
    return {"network", L("Réseau", "Network")};
}

void chooseFavourite(AppModel& model, const SavedRange& favourite) {
    ScanController& scan = model.scan();
    if (scan.progress().state().isScanning()) {
        return;
    }
    model.documents().cancelPendingReads();
    scan.settings().setImportedTargets(std::nullopt);
    scan.settings().setRangeInput(favourite.range);
}

} // namespace quarry
