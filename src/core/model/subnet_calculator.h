#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarry {

// The usual facts about one CIDR block, for the subnet-calculator popover.
class SubnetCalculator {
public:
    struct Summary {
        // The input after trimming, as typed (not normalised).
        std::string cidr;
        int prefix = 0;
        std::string network;
        std::string broadcast;
        // /31: both ends of the pair; /32: the address itself; otherwise network+1 and
        // broadcast-1.
        std::optional<std::string> firstHost;
        std::optional<std::string> lastHost;
        // Usable addresses; 4,294,967,294 for /0.
        std::int64_t hostCount = 0;
        std::string netmask;
        std::string wildcard;

        friend bool operator==(const Summary&, const Summary&) = default;
    };

    // Nothing for anything but "address/prefix" (spaces and tabs allowed around the whole).
    static std::optional<Summary> summarize(std::string_view text);
};

} // namespace quarry
