#include "app/views/chrome/network_choices.h"

#include "app/model/app_model.h"
#include "app/model/scan_controller.h"
#include "core/model/localization.h"
#include "core/model/persisted_store.h"

namespace quarry {

namespace {

std::string_view trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

InterfaceSource systemInterfaces() {
    return [] { return NetworkInterface::scannableInterfaces(); };
}

std::string_view interfaceSymbol(const NetworkInterfaceInfo& interface) {
    return interface.isVPN() ? "lock.shield" : "wifi";
}

NetworkMenuLabel networkMenuLabel(std::string_view rangeInput,
                                  const std::vector<NetworkInterfaceInfo>& interfaces) {
    const std::string_view range = trimSpacesAndTabs(rangeInput);
    for (const auto& interface : interfaces) {
        if (interface.cidr() == range) {
            return {interface.isVPN() ? "lock.shield" : "network", interface.name};
        }
    }
    return {"network", L("Réseau", "Network")};
}

void chooseFavourite(AppModel& model, const SavedRange& favourite) {
    ScanController& scan = model.scan();
    if (scan.state().isScanning()) {
        return;
    }
    scan.setImportedTargets(std::nullopt);
    scan.setRangeInput(favourite.range);
}

} // namespace quarry
