#include "core/discovery/discovery_probes.h"

#include <unistd.h>

#include <array>

namespace quarry {

namespace {

std::string localHostName() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0) {
        return {};
    }
    return name.data();
}

} // namespace

DiscoveryProbes systemProbes() {
    DiscoveryProbes probes;
    probes.localRanges = [] { return std::vector<ScanRange>{}; };
    probes.ownAddresses = [] { return std::vector<std::string>{}; };
    probes.defaultGateway = [] { return std::optional<std::string>{}; };
    probes.hostName = localHostName;
    probes.machineModel = [] { return std::optional<std::string>{}; };
    probes.pingerAvailable = [] { return false; };
    probes.sweep =
        [](const std::vector<std::uint32_t>&, DiscoveryProbes::ReplyCallback,
           DiscoveryProbes::ProgressCallback) -> asio::awaitable<DiscoveryProbes::SweepCounts> {
        co_return DiscoveryProbes::SweepCounts{};
    };
    probes.ping = [](std::uint32_t, DiscoveryProbes::Duration)
        -> asio::awaitable<std::optional<DiscoveryProbes::EchoReply>> { co_return std::nullopt; };
    probes.readNeighbours = [](std::stop_token) { return DiscoveryProbes::Neighbours{}; };
    probes.probePorts = [](std::string, std::vector<int>,
                           int) -> asio::awaitable<std::vector<int>> {
        co_return std::vector<int>{};
    };
    probes.reverseName =
        [](std::string, DiscoveryProbes::Duration) -> asio::awaitable<std::optional<std::string>> {
        co_return std::nullopt;
    };
    probes.netbiosNames =
        [](std::string) -> asio::awaitable<std::optional<DiscoveryProbes::NetBIOSNames>> {
        co_return std::nullopt;
    };
    probes.resolveVendor = [](const std::optional<std::string>& mac) {
        return VendorResolution{std::nullopt, mac ? VendorStatus::databaseUnavailable
                                                  : VendorStatus::macUnavailable};
    };
    return probes;
}

} // namespace quarry
