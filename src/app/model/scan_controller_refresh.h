#pragma once

#include "app/model/scan_controller.h"

namespace quarry {

// One refresh of one address in flight: what its stages have found so far.
struct ScanController::Refresh {
    Generation token = 0;
    std::string ip;
    DiscoverResult found;
    ARPLookup::Result neighbours;
    std::optional<std::string> hostname;
    std::optional<HostOperations::NetBIOSIdentity> netbios;
    int pendingChildren = 0;
    std::unique_ptr<TimerHandle> pause;
};

} // namespace quarry
