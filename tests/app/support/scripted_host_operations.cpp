#include "scripted_host_operations.h"

namespace quarry::testing {

HostOperations ScriptedHostOperations::operations() {
    HostOperations ops;
    ops.discover = [this](std::string ip, bool useTCPFallback, std::stop_token,
                          HostOperations::DiscoverDone done) {
        discovers[ip] = {useTCPFallback, std::move(done)};
    };
    ops.readNeighbours = [this](std::stop_token, HostOperations::NeighboursDone done) {
        neighbourReads.push_back(std::move(done));
    };
    ops.reverseLookup = [this](std::string ip, std::stop_token, HostOperations::NameDone done) {
        reverseLookups[ip] = std::move(done);
    };
    ops.resolveNetBIOS = [this](std::string ip, std::stop_token, HostOperations::NetBIOSDone done) {
        netbiosQueries[ip] = std::move(done);
    };
    ops.resolveVendor = [this](const std::optional<std::string>&) { return vendor; };
    ops.defaultSubnet = [] { return std::optional<std::string>("10.9.8.0/24"); };
    ops.wakeAll = [this](std::vector<std::string> macs, HostOperations::WakeDone done) {
        wakeCalls.push_back(std::move(macs));
        wakeDones.push_back(std::move(done));
    };
    return ops;
}

} // namespace quarry::testing
