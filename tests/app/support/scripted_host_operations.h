#pragma once

#include "app/platform/host_operations.h"

#include <map>
#include <string>
#include <vector>

namespace quarry::testing {

// Single-host engine calls that wait for the test's answer. The controller calls them on the
// main thread and the test answers there; the controller posts the answers to itself anyway.
class ScriptedHostOperations {
public:
    HostOperations operations();

    struct RefreshCall {
        ScanProfile profile = ScanProfile::standard;
        std::stop_token stop;
        HostOperations::RefreshDone done;
    };

    std::map<std::string, RefreshCall> refreshes;
    std::vector<std::vector<std::string>> wakeCalls;
    std::vector<HostOperations::WakeDone> wakeDones;
};

} // namespace quarry::testing
