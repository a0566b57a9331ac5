#pragma once

#include "core/async/awaitables.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// What a port pass asks of the network: systemPortPassProbes() gives the real probes; tests of
// the pass's window and cancellation put their own in their place.
struct PortPassProbes {
    // The ports that accepted a connection, ascending.
    std::function<asio::awaitable<std::vector<int>>(
        std::string ip, std::shared_ptr<const std::vector<int>> ports, int timeoutMs)>
        probePorts;
    // A page title or SSH banner from these open ports, or nothing.
    std::function<asio::awaitable<std::optional<std::string>>(std::string ip,
                                                              std::vector<int> ports)>
        readBanner;
};

PortPassProbes systemPortPassProbes();

} // namespace quarry
