#pragma once

#include "core/discovery/scan_stream.h"
#include "core/model/scan_profile.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quarry {

// The engine work a scan controller starts: a discovery run, a port probe of one host, one
// banner read. Each field defaults to the engine's own operation; a test replaces any of them
// and keeps the others.
//
// `probe` and `banner` may run anywhere; each calls its `done` exactly once, from any thread,
// also when stopped (then with what it has, possibly nothing).
struct ScanOperations {
    static constexpr int probeTimeoutMs = 800;

    using Scan = std::function<ScanStream(std::vector<std::string> addresses, ScanProfile profile)>;
    // One list for every host of a pass, never copied per host. Never null.
    using Ports = std::shared_ptr<const std::vector<int>>;
    using ProbeDone = std::function<void(std::vector<int> openPorts)>;
    using Probe =
        std::function<void(std::string ip, Ports ports, std::stop_token stop, ProbeDone done)>;
    using BannerDone = std::function<void(std::optional<std::string> text)>;
    using Banner = std::function<void(std::string ip, std::vector<int> ports, std::stop_token stop,
                                      BannerDone done)>;

    // NetworkScanner's run with the given profile.
    static Scan engineScan();
    // PortScanner::probe with a connect time-out of probeTimeoutMs.
    static Probe engineProbe();
    // BannerProbe::fetch.
    static Banner engineBanner();

    Scan scan = engineScan();
    Probe probe = engineProbe();
    Banner banner = engineBanner();
};

} // namespace quarry
