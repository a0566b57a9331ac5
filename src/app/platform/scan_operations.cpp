#include "app/platform/scan_operations.h"

#include "core/discovery/network_scanner.h"

#include <utility>

namespace quarry {

ScanOperations::Scan ScanOperations::engineScan() {
    return [](std::vector<std::string> addresses, ScanProfile profile) {
        return NetworkScanner(profile).scan(std::move(addresses));
    };
}

ScanOperations::ProbePorts ScanOperations::engineProbePorts() {
    return [pass = PortPass()](std::vector<PortPass::Target> targets, Ports ports) {
        return pass.probe(std::move(targets), std::move(ports));
    };
}

ScanOperations::ReadBanners ScanOperations::engineReadBanners() {
    return [pass = PortPass()](std::vector<PortPass::BannerTarget> targets) {
        return pass.readBanners(std::move(targets));
    };
}

} // namespace quarry
