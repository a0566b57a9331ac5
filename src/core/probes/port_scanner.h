#pragma once

// TCP connect probes of one host, and the port vocabulary the whole program shares: the common
// ports, the preset texts of the port field, the service names, and the reading and writing of
// port lists.

#include "core/async/awaitables.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

class PortScanner {
public:
    // Connects in flight at once for one host.
    static constexpr int perHostConcurrency = 64;
    static const std::vector<int>& commonPorts();
    static constexpr std::string_view defaultPortsInput =
        "22, 80, 443, 445, 548, 3389, 5900, 8080, 8443, 9100, 62078";
    static constexpr std::string_view webPortsInput = "80, 443, 8000, 8008, 8080, 8081, 8443, 8888";
    static constexpr std::string_view wideRangeInput = "1-1024";

    // Which of `ports` of the IPv4 host `ip` accept a TCP connection within `timeoutMs`, in
    // ascending order. A port listed twice is tried twice. At most `perHostConcurrency`
    // connects run at once; each is closed as soon as its outcome is known. A refused port
    // counts as closed at once (Linux reports the reset), a silent one at its time-out. When
    // the awaiting coroutine is stopped, no further port is tried and the open ports found so
    // far are returned. Text that is not a dotted quad, or a port outside 1-65535, is closed.
    static asio::awaitable<std::vector<int>> probe(std::string ip, std::vector<int> ports,
                                                   int timeoutMs);
    // The same over a list that many probes share: a pass of all 65,535 ports over thousands
    // of hosts keeps one copy of it. Never null.
    using SharedPorts = std::shared_ptr<const std::vector<int>>;
    static asio::awaitable<std::vector<int>> probeShared(std::string ip, SharedPorts ports,
                                                         int timeoutMs);

    // A port list as users type it: "22, 80, 8000-8002". Pieces are separated by commas, each
    // a port or a low-high range (1-65535, spaces and tabs allowed around the numbers and the
    // hyphen). Gives the distinct ports in ascending order, or nothing when any piece is
    // invalid or no port is named.
    static std::optional<std::vector<int>> parsePorts(std::string_view text);

    // "22 (ssh), 2222": each port, with its service name when known, in the order given.
    static std::string formatList(std::span<const int> ports);

    // The short service name of a well-known port ("ssh", "synology"), or nothing.
    static std::optional<std::string_view> serviceName(int port);
};

} // namespace quarry
