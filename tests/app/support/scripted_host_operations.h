#pragma once

#include "app/platform/host_operations.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quarry::testing {

// Single-host engine calls that wait for the test's answer. The controller calls them on the
// main thread and the test answers there; the controller posts the answers to itself anyway.
class ScriptedHostOperations {
public:
    HostOperations operations();

    struct DiscoverCall {
        bool useTCPFallback = false;
        HostOperations::DiscoverDone done;
    };

    std::map<std::string, DiscoverCall> discovers;
    std::vector<HostOperations::NeighboursDone> neighbourReads;
    std::map<std::string, HostOperations::NameDone> reverseLookups;
    std::map<std::string, HostOperations::NetBIOSDone> netbiosQueries;
    std::vector<std::vector<std::string>> wakeCalls;
    std::vector<HostOperations::WakeDone> wakeDones;
    // The vendor registry's answer for any MAC.
    VendorResolution vendor{"Acme", VendorStatus::matched};
};

} // namespace quarry::testing
