#pragma once

#include "core/discovery/port_pass.h"
#include "core/discovery/scan_stream.h"
#include "core/model/scan_profile.h"

#include <functional>
#include <string>
#include <vector>

namespace quarry {

// The engine work a scan controller starts: a discovery run, the probe stage of a port pass and
// its banner stage, each a stream of events. Each field defaults to the engine's own operation;
// a test replaces any of them and keeps the others.
struct ScanOperations {
    using Scan = std::function<ScanStream(std::vector<std::string> addresses, ScanProfile profile)>;
    using Ports = PortPass::Ports;
    using ProbePorts =
        std::function<ScanStream(std::vector<PortPass::Target> targets, Ports ports)>;
    using ReadBanners = std::function<ScanStream(std::vector<PortPass::BannerTarget> targets)>;

    // NetworkScanner's run with the given profile.
    static Scan engineScan();
    // PortPass::probe with the system's probes.
    static ProbePorts engineProbePorts();
    // PortPass::readBanners with the system's probes.
    static ReadBanners engineReadBanners();

    Scan scan = engineScan();
    ProbePorts probePorts = engineProbePorts();
    ReadBanners readBanners = engineReadBanners();
};

} // namespace quarry
