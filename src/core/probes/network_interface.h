#pragma once

#include "core/model/ipv4.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

// One IPv4 address of one of this machine's interfaces.
struct NetworkInterfaceInfo {
    std::string name; // the system's interface name (eth0, wlp2s0, wg0, ...)
    std::string ipv4; // dotted quad
    int netmaskBits = 0;

    // The interface's subnet ("192.168.1.0/24"), else ipv4 + "/" + bits.
    std::string cidr() const;
    // Wireless by the kernel's naming: wlan0, wlp2s0, ...
    bool isWiFi() const;
    // Tunnels and point-to-point links: tun, tap, wg, ppp.
    bool isVPN() const;
    // "VPN", "Pont"/"Bridge" for br* names, else "Ethernet / Wi-Fi".
    std::string kindLabel() const;

    bool operator==(const NetworkInterfaceInfo&) const = default;
};

// Where this machine stands on the network. Everything is read afresh at each call, from the
// kernel directly (no child process), so a window may call these on its own thread.
struct NetworkInterface {
    // Every IPv4 address of an interface that is up and not loopback, in the system's order;
    // link-local addresses (169.254/16) are left out.
    static std::vector<NetworkInterfaceInfo> activeInterfaces();
    // The active ones worth scanning: a scannable name and a prefix of 16 to 30 bits.
    static std::vector<NetworkInterfaceInfo> scannableInterfaces();
    // The scannable interface that carries the default route, else the first scannable one.
    static std::optional<NetworkInterfaceInfo> defaultInterface();
    static std::optional<std::string> defaultSubnet();
    static std::optional<std::string> subnet(const NetworkInterfaceInfo& info);
    // The subnets of the scannable interfaces, in order (duplicates stay).
    static std::vector<ScanRange> localRanges();
    static std::set<std::string> ownAddresses();
    // The default route's gateway, from the kernel's routing table.
    static std::optional<std::string> defaultGateway();

    // The rules behind the above, on given data.
    static bool hasScannableName(std::string_view name);
    static std::vector<NetworkInterfaceInfo>
    scannable(const std::vector<NetworkInterfaceInfo>& active);
    static std::optional<NetworkInterfaceInfo>
    pickDefault(const std::vector<NetworkInterfaceInfo>& scannable,
                const std::optional<std::string>& defaultRouteDevice);

    struct DefaultRoute {
        std::optional<std::string> gateway; // a dotted quad, when the route has a gateway
        std::optional<std::string> device;
    };
    // Reads the kernel's IPv4 routing table in the form of /proc/net/route: of the default
    // routes that are up and deliver, the one of the lowest metric (the first among equals).
    static DefaultRoute parseRouteTable(std::string_view text);
    static DefaultRoute defaultRoute();
};

// This computer.
struct LocalMachine {
    // The hardware model from /sys/class/dmi/id/product_name (absent or empty: nothing); read
    // once per process.
    static const std::optional<std::string>& model();
    static std::string hostName();
};

} // namespace quarry
