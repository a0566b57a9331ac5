#include "app/headless/headless_scan.h"

#include "core/discovery/network_scanner.h"

namespace quarry {

HeadlessScanServices HeadlessScanServices::engine() {
    HeadlessScanServices services;
    services.scan = [](const std::vector<std::string>& addresses, ScanProfile profile,
                       const EventHandler& onEvent) {
        ScanStream stream = NetworkScanner(profile).scan(addresses);
        while (std::optional<ScanEvent> event = stream.next()) {
            onEvent(*event);
        }
    };
    return services;
}

} // namespace quarry
