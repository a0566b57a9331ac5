#include "core/discovery/port_pass_probes.h"

#include "core/probes/banner_probe.h"
#include "core/probes/port_scanner.h"

#include <utility>

namespace quarry {

PortPassProbes systemPortPassProbes() {
    PortPassProbes probes;
    probes.probePorts = [](std::string ip, std::shared_ptr<const std::vector<int>> ports,
                           int timeoutMs) {
        return PortScanner::probeShared(std::move(ip), std::move(ports), timeoutMs);
    };
    probes.readBanner = [](std::string ip, std::vector<int> ports) {
        return BannerProbe::fetch(std::move(ip), std::move(ports));
    };
    return probes;
}

} // namespace quarry
