#pragma once

#include "app/bonjour/txt_record.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// Where a resolution reached the service.
struct ResolvedEndpoint {
    std::string ip; // dotted quad
    std::uint16_t port = 0;

    bool operator==(const ResolvedEndpoint&) const = default;
};

// One announced service instance as a browser reports it.
struct BrowseResult {
    std::string instance; // raw instance name, before any name rule
    std::string domain;   // "local."
    int interfaceIndex = 0;
    std::optional<TxtRecord> txt;
    // Where its records point now: each port of its service records with each IPv4 address of
    // their host, as heard so far; empty when none has been heard.
    std::vector<ResolvedEndpoint> endpoints;

    bool operator==(const BrowseResult&) const = default;
};

// What the Bonjour browser needs from the network: browsing a list of service types, resolving
// one instance, and hearing about changes of the network path. Callbacks may run on any thread
// and never after stop() has returned.
class BonjourBackend {
public:
    using ResolveId = std::uint64_t;

    struct Callbacks {
        // The complete current result set of one type, whenever it changes.
        std::function<void(const std::string& type, std::vector<BrowseResult> results)> results;
        // The path status word ("satisfied", "unsatisfied") at start and after every change of
        // links, addresses or routes.
        std::function<void(const std::string& status)> pathChanged;
    };

    virtual ~BonjourBackend() = default;
    virtual void start(const std::vector<std::string>& types, Callbacks callbacks) = 0;
    virtual void stop() = 0;
    // Resolves an instance of `type` and reaches it (a TCP connection for TCP types) within the
    // time-out; `done` runs once with the peer's IPv4 endpoint, or nothing on failure. A cancelled
    // resolution may still report.
    virtual ResolveId resolve(const BrowseResult& instance, const std::string& type,
                              std::function<void(std::optional<ResolvedEndpoint>)> done) = 0;
    virtual void cancelResolve(ResolveId id) = 0;
};

} // namespace quarry
