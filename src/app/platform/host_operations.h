#pragma once

#include "core/discovery/discover_result.h"
#include "core/model/vendor_status.h"
#include "core/probes/arp_lookup.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quarry {

// The engine work behind the operations on single hosts: re-probing one address, reading the
// default subnet, waking machines. Each field defaults to the engine's own call; tests replace
// them. The asynchronous ones call their `done` exactly once, from any thread.
//
// The header stays free of the engine's coroutine headers: the models that include it are
// read by Qt's moc.
struct HostOperations {
    struct NetBIOSIdentity {
        std::optional<std::string> computerName;
        std::optional<std::string> workgroup;
    };
    struct WakeCounts {
        int sent = 0;
        int failed = 0;
    };

    using DiscoverDone = std::function<void(std::optional<DiscoverResult>)>;
    using Discover = std::function<void(std::string ip, bool useTCPFallback, std::stop_token stop,
                                        DiscoverDone done)>;
    using NeighboursDone = std::function<void(ARPLookup::Result)>;
    using ReadNeighbours = std::function<void(std::stop_token stop, NeighboursDone done)>;
    using NameDone = std::function<void(std::optional<std::string>)>;
    using ReverseLookup = std::function<void(std::string ip, std::stop_token stop, NameDone done)>;
    using NetBIOSDone = std::function<void(std::optional<NetBIOSIdentity>)>;
    using ResolveNetBIOS =
        std::function<void(std::string ip, std::stop_token stop, NetBIOSDone done)>;
    using ResolveVendor = std::function<VendorResolution(const std::optional<std::string>& mac)>;
    using DefaultSubnet = std::function<std::optional<std::string>()>;
    using WakeDone = std::function<void(WakeCounts)>;
    using WakeAll = std::function<void(std::vector<std::string> macs, WakeDone done)>;

    static constexpr auto reverseLookupTimeout = std::chrono::seconds(1);

    // NetworkScanner::discover.
    static Discover engineDiscover();
    // The neighbour table, read with the usual tool and time-out.
    static ReadNeighbours engineReadNeighbours();
    // DNSResolver::reverseLookup with reverseLookupTimeout.
    static ReverseLookup engineReverseLookup();
    // NetBIOSResolver::resolve.
    static ResolveNetBIOS engineResolveNetBIOS();
    // The shared vendor registry.
    static ResolveVendor engineResolveVendor();
    // NetworkInterface::defaultSubnet.
    static DefaultSubnet engineDefaultSubnet();
    // WakeOnLAN::wakeAll, off the caller's thread.
    static WakeAll engineWakeAll();

    Discover discover = engineDiscover();
    ReadNeighbours readNeighbours = engineReadNeighbours();
    ReverseLookup reverseLookup = engineReverseLookup();
    ResolveNetBIOS resolveNetBIOS = engineResolveNetBIOS();
    ResolveVendor resolveVendor = engineResolveVendor();
    DefaultSubnet defaultSubnet = engineDefaultSubnet();
    WakeAll wakeAll = engineWakeAll();
};

} // namespace quarry
