#pragma once

#include "core/model/host.h"
#include "core/model/scan_profile.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quarry {

// The engine work behind the operations on single hosts: probing one address again, reading the
// default subnet, waking machines. Each field defaults to the engine's own call; tests replace
// them. The asynchronous ones call their `done` exactly once, from any thread.
//
// The header stays free of the engine's coroutine headers: the models that include it are
// read by Qt's moc.
struct HostOperations {
    struct WakeCounts {
        int sent = 0;
        int failed = 0;
    };

    // A record of the address: `dead`, or `alive` with what was learnt of it.
    using RefreshDone = std::function<void(Host record)>;
    using Refresh = std::function<void(std::string ip, ScanProfile profile, std::stop_token stop,
                                       RefreshDone done)>;
    using DefaultSubnet = std::function<std::optional<std::string>()>;
    using WakeDone = std::function<void(WakeCounts)>;
    using WakeAll = std::function<void(std::vector<std::string> macs, WakeDone done)>;

    // NetworkScanner::refresh.
    static Refresh engineRefresh();
    // NetworkInterface::defaultSubnet.
    static DefaultSubnet engineDefaultSubnet();
    // WakeOnLAN::wakeAll, off the caller's thread.
    static WakeAll engineWakeAll();

    Refresh refresh = engineRefresh();
    DefaultSubnet defaultSubnet = engineDefaultSubnet();
    WakeAll wakeAll = engineWakeAll();
};

} // namespace quarry
