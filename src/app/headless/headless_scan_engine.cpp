#include "app/headless/headless_scan.h"

#include "core/async/stop_bridge.h"
#include "core/discovery/network_scanner.h"
#include "core/probes/banner_probe.h"
#include "core/probes/port_scanner.h"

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
    services.probePorts = [](const std::string& ip, const std::vector<int>& ports, int timeoutMs) {
        return async::runSync(PortScanner::probe(ip, ports, timeoutMs));
    };
    services.fetchBanner = [](const std::string& ip, const std::vector<int>& openPorts) {
        return async::runSync(BannerProbe::fetch(ip, openPorts));
    };
    return services;
}

} // namespace quarry
