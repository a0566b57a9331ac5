#include "scripted_host_operations.h"

namespace quarry::testing {

HostOperations ScriptedHostOperations::operations() {
    HostOperations ops;
    ops.refresh = [this](std::string ip, ScanProfile profile, std::stop_token stop,
                         HostOperations::RefreshDone done) {
        refreshes[ip] = {profile, std::move(stop), std::move(done)};
    };
    ops.defaultSubnet = [] { return std::optional<std::string>("10.9.8.0/24"); };
    ops.wakeAll = [this](std::vector<std::string> macs, HostOperations::WakeDone done) {
        wakeCalls.push_back(std::move(macs));
        wakeDones.push_back(std::move(done));
    };
    return ops;
}

} // namespace quarry::testing
