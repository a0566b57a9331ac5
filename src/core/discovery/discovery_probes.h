#pragma once

#include "core/async/awaitables.h"
#include "core/model/ipv4.h"
#include "core/model/vendor_status.h"
#include "core/probes/echo_reply.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quarry {

// Everything a scan run asks of the system, in the run's own terms: systemProbes() fills it
// with thin adapters over the real probes; tests of the run's order and bookkeeping put stage
// functions of their own in their place.
struct DiscoveryProbes {
    struct SweepCounts {
        int sent = 0;
        int replies = 0;
        int rejected = 0; // sends the system refused
    };
    struct Neighbours {
        std::map<std::string, std::string> macByAddress; // dotted text -> MAC
        std::optional<std::string> error; // the reader's own text; entries may still be there
    };
    struct NetBIOSNames {
        std::optional<std::string> computerName;
        std::optional<std::string> workgroup;
    };
    using Duration = std::chrono::steady_clock::duration;
    using ReplyCallback = std::function<void(const EchoReply&)>;
    using ProgressCallback = std::function<void(int handled)>;

    // Where this machine stands.
    std::function<std::vector<ScanRange>()> localRanges;
    std::function<std::vector<std::string>()> ownAddresses;
    // Blocks while the routing tool runs.
    std::function<std::optional<std::string>()> defaultGateway;
    std::function<std::string()> hostName;
    std::function<std::optional<std::string>()> machineModel;

    // Whether the process has an ICMP socket; without one, sweep and ping are never called.
    std::function<bool()> pingerAvailable;
    // The echo sweep over the addresses in order, with a reply time-out of one second: replies
    // arrive on another thread while it runs; cancelling the awaiting coroutine stops the sends
    // and the wait for late replies.
    std::function<asio::awaitable<SweepCounts>(const std::vector<std::uint32_t>& addresses,
                                               ReplyCallback onReply, ProgressCallback onProgress)>
        sweep;
    std::function<asio::awaitable<std::optional<EchoReply>>(std::uint32_t address,
                                                            Duration timeout)>
        ping;
    // The neighbour table. Blocks while the tool runs; a stop request kills the tool.
    std::function<Neighbours(std::stop_token)> readNeighbours;

    // The ports that accepted a connection, ascending, once every port has answered or timed out.
    std::function<asio::awaitable<std::vector<int>>(std::string ip, std::vector<int> ports,
                                                    int timeoutMs)>
        probePorts;
    std::function<asio::awaitable<std::optional<std::string>>(std::string ip, Duration timeout)>
        reverseName;
    std::function<asio::awaitable<std::optional<NetBIOSNames>>(std::string ip)> netbiosNames;
    // Called on the run's thread only.
    std::function<VendorResolution(const std::optional<std::string>& mac)> resolveVendor;
};

// The real probes of this machine.
DiscoveryProbes systemProbes();

} // namespace quarry
