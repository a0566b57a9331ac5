#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace quarry {

// What the About sheet reports of the engine: whether the ICMP socket opened, and how many
// entries the vendor registry holds (nothing when it is missing).
struct AboutStatus {
    std::function<bool()> icmpAvailable;
    std::function<std::optional<std::size_t>()> registryEntries;

    // The process-wide pinger and registry (made on first use).
    static AboutStatus engine();
};

} // namespace quarry
