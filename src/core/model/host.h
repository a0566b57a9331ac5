#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/model/raw_value.h"
#include "core/model/uuid.h"
#include "core/model/vendor_status.h"

namespace quarry {

// Everything known about one scanned IPv4 address. A plain value: copying copies every field.
// The pipeline emits partial records (only what one stage learnt); consumers fold each into the
// record they hold for the same address with merged(). Saved scans hold the same records.
// Each field but the id is described once in HostFields::kAll (host_fields.h), which merging,
// hashing, saved scans, exports and the shown copy follow.
struct Host {
    enum class Status {
        scanning, // the application is re-probing the address; the engine never sets it
        alive,
        dead,
    };
    // How the address first answered.
    enum class Discovery {
        icmp,
        arp,
        tcp,
    };
    enum class Role {
        thisMac, // one of this machine's own addresses (raw value kept for saved files)
        gateway,
    };

    // Identity in lists and selections; merging keeps the receiver's.
    Uuid id = Uuid::random();
    std::string ip;
    std::optional<std::string> hostname;
    // Canonical lower-case colon form.
    std::optional<std::string> mac;
    std::optional<VendorStatus> vendorStatus;
    std::optional<std::string> vendor;
    std::optional<double> rttMs;
    std::optional<int> ttl;
    std::optional<std::string> netbiosName;
    std::optional<std::string> workgroup;
    // Ascending.
    std::vector<int> openPorts;
    // Web page title or SSH identification line.
    std::optional<std::string> serviceTitle;
    std::optional<std::string> model;
    std::optional<std::string> bonjourName;
    // Stored display names of Bonjour services.
    std::vector<std::string> services;
    std::optional<Discovery> discoveredBy;
    std::optional<Role> role;
    Status status = Status::alive;

    // This record updated from a newer partial record of the same address. id and ip stay;
    // status always comes from `other`; other fields only when `other` has them (a present
    // vendorStatus brings mac, vendor and vendorStatus together, absent values included).
    Host merged(const Host& other) const;
    // First label of the host name, else the NetBIOS name, else the Bonjour name.
    std::optional<std::string> displayName() const;
    // The address as a number for sorting; 0 when ip is not a dotted quad.
    std::uint32_t ipNumeric() const;

    friend bool operator==(const Host&, const Host&) = default;
};

template <> std::optional<Host::Discovery> fromRawValue<Host::Discovery>(std::string_view raw);
template <> std::optional<Host::Role> fromRawValue<Host::Role>(std::string_view raw);
std::string_view rawValue(Host::Status status);
std::string_view rawValue(Host::Discovery discovery);
std::string_view rawValue(Host::Role role);

// "This computer" / "Gateway" in the current language.
std::string label(Host::Role role);

// Every field by its key, for test failures and logs: "{ip: 10.0.0.1, hostname: none, ...}".
void PrintTo(const Host& host, std::ostream* out);

} // namespace quarry

template <> struct std::hash<quarry::Host> {
    std::size_t operator()(const quarry::Host& host) const noexcept;
};
