#pragma once

#include "core/async/awaitables.h"
#include "core/discovery/discover_result.h"
#include "core/discovery/discovery_probes.h"
#include "core/discovery/scan_stream.h"
#include "core/model/ipv4.h"
#include "core/model/scan_profile.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// Anything that turns a range into a stream of scan events; the application's scan controller
// takes one so that its tests can feed it events of their own.
class NetworkScanning {
public:
    virtual ~NetworkScanning() = default;
    virtual ScanStream scan(const ScanRange& range) const = 0;
};

// Turns a list of IPv4 addresses into an ordered stream of scan events (see DiscoveryRun):
// which addresses answer, how, and what is learnt about each of them.
class NetworkScanner : public NetworkScanning {
public:
    static constexpr std::chrono::seconds replyTimeout{1};
    static constexpr std::array<int, 6> tcpFallbackPorts{445, 80, 443, 22, 3389, 62078};
    static constexpr int tcpFallbackTimeoutMs = 500;
    static constexpr std::size_t tcpFallbackConcurrency = 48;
    static constexpr std::size_t enrichConcurrency = 32;
    static constexpr std::chrono::seconds reverseLookupTimeout{1};
    static constexpr std::chrono::milliseconds neighbourSettleDelay{150};

    explicit NetworkScanner(ScanProfile profile);
    // With other probes than the system's: for tests of the run itself.
    NetworkScanner(ScanProfile profile, DiscoveryProbes probes);

    ScanProfile profile() const { return m_profile; }

    // Starts the run on a thread of its own and returns at once. Texts that are not addresses
    // are skipped but still count in the progress total.
    ScanStream scan(std::vector<std::string> addresses) const;
    ScanStream scan(const ScanRange& range) const override;

    // Whether one address is alive and how: ping, then (inside a local subnet) this machine's
    // own addresses and the neighbour table, then, when allowed, the TCP fallback.
    static asio::awaitable<std::optional<DiscoverResult>> discover(std::string ip,
                                                                   bool useTCPFallback);
    // One echo request.
    static asio::awaitable<std::optional<DiscoverResult>>
    ping(std::string ip, std::chrono::steady_clock::duration timeout);

    // The same with explicit probes.
    static asio::awaitable<std::optional<DiscoverResult>>
    discover(const DiscoveryProbes& probes, std::string ip, bool useTCPFallback);
    static asio::awaitable<std::optional<DiscoverResult>>
    ping(const DiscoveryProbes& probes, std::string ip,
         std::chrono::steady_clock::duration timeout);
    // Tries the fallback ports at once; the round-trip time is that of the whole probe.
    static asio::awaitable<std::optional<DiscoverResult>> tcpFallback(const DiscoveryProbes& probes,
                                                                      std::string ip);

    // What the enrichment learns of an address that answered: its MAC in `neighbours` and the
    // vendor of that MAC (`queryFailed` when the table could not be read and does not list it),
    // its timing, its reverse name and, unless the profile skips them, its NetBIOS names. A
    // record with a fresh identity.
    static asio::awaitable<Host> enrich(const DiscoveryProbes& probes, ScanProfile profile,
                                        std::string ip, DiscoverResult discovered,
                                        const DiscoveryProbes::Neighbours& neighbours);

    // One address probed again, as a record of it: `dead` when discover (with the TCP fallback
    // the profile allows) finds nothing; otherwise, once the neighbour table has had a moment to
    // list it, its enrichment. Probes no port and reads no banner.
    static asio::awaitable<Host> refresh(std::string ip, ScanProfile profile);
    static asio::awaitable<Host> refresh(const DiscoveryProbes& probes, std::string ip,
                                         ScanProfile profile);

private:
    ScanProfile m_profile;
    DiscoveryProbes m_probes;
};

} // namespace quarry
