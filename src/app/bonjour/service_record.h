#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// One resolved Bonjour service: the display name of its browsed type as stored (never
// translated here), the type, the cleaned instance name, the IPv4 address and port at which it
// answered, and the model hint of its TXT record. Records equal in all six fields are one.
struct ServiceRecord {
    std::string displayType;
    std::string serviceType;
    std::string name;
    std::string ip;
    std::optional<std::uint16_t> port;
    std::optional<std::string> model;

    auto operator<=>(const ServiceRecord&) const = default;
    bool operator==(const ServiceRecord&) const = default;
};

// What Bonjour says about one scanned host.
struct DeviceInfo {
    std::vector<std::string> services; // distinct stored display names, ascending
    std::vector<std::string> names;    // instance names, most telling first
    std::optional<std::string> model;

    bool operator==(const DeviceInfo&) const = default;
};

// One line of the network's service catalogue.
struct ServiceCatalogEntry {
    std::string type; // stored display name
    int count = 0;    // distinct addresses offering it

    bool operator==(const ServiceCatalogEntry&) const = default;
};

} // namespace quarry
