#pragma once

// NetBIOS node-status (NBSTAT) queries on UDP port 137: the computer name and workgroup that a
// host's NetBIOS name service announces, without credentials.

#include "core/async/awaitables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quarry {

class NetBIOSResolver {
public:
    // Bounds one whole query, from opening the socket to parsing the answer.
    static constexpr int timeoutMs = 800;
    static constexpr std::size_t queryLength = 50;

    struct Result {
        std::optional<std::string> computerName;
        std::optional<std::string> workgroup;

        friend bool operator==(const Result&, const Result&) = default;
    };

    // Asks the IPv4 host `ip` for its name table. Nothing when the host does not answer within
    // `timeoutMs`, refuses (ICMP port unreachable ends the query at once), or answers with a
    // reply that holds neither name.
    static asio::awaitable<std::optional<Result>> resolve(std::string ip);

    // The 50-byte wildcard node-status request.
    static std::array<std::uint8_t, queryLength> buildQuery(std::uint16_t transactionID);

    // Reads one received datagram. Every length and count in it is checked against the
    // datagram's size; a reply that is short, truncated or announces more than it holds gives
    // nothing, as does one without a usable computer name or workgroup.
    static std::optional<Result> parseResponse(std::span<const std::uint8_t> datagram);

private:
    static bool skipName(std::span<const std::uint8_t> data, std::size_t& offset);
};

} // namespace quarry
