#pragma once

#include "core/discovery/scan_stream.h"
#include "core/model/uuid.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quarry {

struct PortPassProbes;

// The passes over hosts that are already listed: the TCP ports of each, then the banner of
// those with a web or SSH port open. Each pass is a stream of one result per host, in order of
// completion, then `done`. At most `width` hosts are probed at once, and a host that ends makes
// room for the next at once, so a slow one holds nobody back. A cancelled pass starts nothing
// more and gives no result of the hosts it interrupted.
//
// The header stays free of the engine's coroutine headers: the models that include it are read
// by Qt's moc.
class PortPass {
public:
    static constexpr std::size_t width = 6;
    static constexpr int probeTimeoutMs = 800;
    // The ports a banner read can use.
    static constexpr std::array<int, 5> bannerPorts{80, 443, 22, 8080, 8443};

    // One list for every host of a pass, never copied per host. Never null.
    using Ports = std::shared_ptr<const std::vector<int>>;
    struct Target {
        Uuid id;
        std::string ip;
    };
    struct BannerTarget {
        Uuid id;
        std::string ip;
        std::vector<int> ports;
    };

    // With the system's probes.
    PortPass();
    explicit PortPass(PortPassProbes probes);

    // One OpenPortsEvent per target.
    ScanStream probe(std::vector<Target> targets, Ports ports) const;
    // One BannerEvent per target, read from its ports.
    ScanStream readBanners(std::vector<BannerTarget> targets) const;

    // Those of `openPorts` a banner read can use, in their order.
    static std::vector<int> bannerPortsOf(std::span<const int> openPorts);

private:
    std::shared_ptr<const PortPassProbes> m_probes;
};

} // namespace quarry
