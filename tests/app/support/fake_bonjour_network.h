#pragma once

#include "app/bonjour/bonjour_backend.h"
#include "app/bonjour/mdns_discovery.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarry::testing {

// Stands in for the network: the test plays the browsers, resolutions and the path monitor,
// delivering every event from a worker thread as the real engine does.
struct FakeBonjourNetwork {
    struct Resolve {
        BrowseResult instance;
        std::string type;
        std::function<void(std::optional<ResolvedEndpoint>)> done;
    };

    std::mutex mutex;
    int backendsMade = 0;
    int stops = 0;
    BonjourBackend::Callbacks callbacks;
    std::map<BonjourBackend::ResolveId, Resolve> resolves;
    std::set<BonjourBackend::ResolveId> cancelled;
    BonjourBackend::ResolveId nextId = 1;
    std::map<std::string, std::map<std::string, BrowseResult>> announced; // type -> key -> result
    std::vector<MDNSDiscovery::InterfaceAddress> interfaces{{"eth0", "10.77.1.10", 24}};

    MDNSDiscovery::BackendFactory factory();
    MDNSDiscovery::InterfaceList interfaceList();

    // Publishes the complete result set of a type after adding or removing one instance.
    void publish(const std::string& type);
    void announce(const std::string& type, const std::string& instance, int ifindex = 2,
                  std::vector<std::string> txt = {});
    void withdraw(const std::string& type, const std::string& instance, int ifindex = 2);
    // Points an announced instance's records at these endpoints, as its device's address
    // records change.
    void pointAt(const std::string& type, const std::string& instance,
                 std::vector<ResolvedEndpoint> endpoints, int ifindex = 2);
    // The pending (not cancelled) resolution of an instance, if any.
    std::optional<BonjourBackend::ResolveId> pending(const std::string& instance, int ifindex = 2);
    void complete(BonjourBackend::ResolveId id, std::optional<ResolvedEndpoint> endpoint);
    void path(const std::string& status);
};

} // namespace quarry::testing
