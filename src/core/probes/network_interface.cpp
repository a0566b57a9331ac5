#include "core/probes/network_interface.h"

#include "core/model/localization.h"

#include <algorithm>
#include <arpa/inet.h>
#include <bit>
#include <charconv>
#include <fstream>
#include <ifaddrs.h>
#include <iterator>
#include <net/if.h>
#include <unistd.h>

namespace quarry {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string decimal(int value) {
    char digits[16];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

template <typename T> bool parseNumber(std::string_view text, int base, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string NetworkInterfaceInfo::cidr() const {
    return NetworkInterface::subnet(*this).value_or(ipv4 + "/" + decimal(netmaskBits));
}

bool NetworkInterfaceInfo::isWiFi() const {
    return startsWith(name, "wl");
}

bool NetworkInterfaceInfo::isVPN() const {
    for (std::string_view prefix : {"tun", "tap", "wg", "ppp"}) {
        if (startsWith(name, prefix))
            return true;
    }
    return false;
}

std::string NetworkInterfaceInfo::kindLabel() const {
    if (isVPN())
        return "VPN";
    if (startsWith(name, "br"))
        return L("Pont", "Bridge");
    return "Ethernet / Wi-Fi";
}

std::vector<NetworkInterfaceInfo> NetworkInterface::activeInterfaces() {
    std::vector<NetworkInterfaceInfo> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK) || !entry->ifa_addr ||
            entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            continue;
        if (startsWith(text, "169.254."))
            continue;
        const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
        out.push_back({entry->ifa_name, text,
                       std::popcount(static_cast<std::uint32_t>(mask->sin_addr.s_addr))});
    }
    freeifaddrs(list);
    return out;
}

bool NetworkInterface::hasScannableName(std::string_view name) {
    for (std::string_view prefix : {"en", "eth", "wl", "br", "bond", "tun", "tap", "wg", "ppp"}) {
        if (startsWith(name, prefix))
            return true;
    }
    return false;
}

std::vector<NetworkInterfaceInfo>
NetworkInterface::scannable(const std::vector<NetworkInterfaceInfo>& active) {
    std::vector<NetworkInterfaceInfo> out;
    for (const NetworkInterfaceInfo& info : active) {
        if (hasScannableName(info.name) && info.netmaskBits >= 16 && info.netmaskBits <= 30)
            out.push_back(info);
    }
    return out;
}

std::vector<NetworkInterfaceInfo> NetworkInterface::scannableInterfaces() {
    return scannable(activeInterfaces());
}

std::optional<NetworkInterfaceInfo>
NetworkInterface::pickDefault(const std::vector<NetworkInterfaceInfo>& scannable,
                              const std::optional<std::string>& defaultRouteDevice) {
    if (scannable.empty())
        return std::nullopt;
    if (defaultRouteDevice) {
        for (const NetworkInterfaceInfo& info : scannable) {
            if (info.name == *defaultRouteDevice)
                return info;
        }
    }
    return scannable.front();
}

std::optional<NetworkInterfaceInfo> NetworkInterface::defaultInterface() {
    const auto candidates = scannableInterfaces();
    if (candidates.empty())
        return std::nullopt;
    return pickDefault(candidates, defaultRoute().device);
}

std::optional<std::string> NetworkInterface::defaultSubnet() {
    const auto info = defaultInterface();
    return info ? subnet(*info) : std::nullopt;
}

std::optional<std::string> NetworkInterface::subnet(const NetworkInterfaceInfo& info) {
    const auto address = IPv4::uint32(info.ipv4);
    if (!address)
        return std::nullopt;
    const int bits = std::clamp(info.netmaskBits, 0, 32);
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return IPv4::string(*address & mask) + "/" + decimal(info.netmaskBits);
}

std::vector<ScanRange> NetworkInterface::localRanges() {
    std::vector<ScanRange> out;
    for (const NetworkInterfaceInfo& info : scannableInterfaces()) {
        const auto text = subnet(info);
        if (!text)
            continue;
        if (auto range = ScanRange::cidr(*text))
            out.push_back(std::move(*range));
    }
    return out;
}

std::set<std::string> NetworkInterface::ownAddresses() {
    std::set<std::string> out;
    for (const NetworkInterfaceInfo& info : activeInterfaces())
        out.insert(info.ipv4);
    return out;
}

NetworkInterface::DefaultRoute NetworkInterface::parseRouteTable(std::string_view text) {
    constexpr unsigned kUp = 0x0001;      // RTF_UP
    constexpr unsigned kGateway = 0x0002; // RTF_GATEWAY
    constexpr unsigned kReject = 0x0200;  // RTF_REJECT: unreachable, prohibit, blackhole
    DefaultRoute best;
    std::optional<unsigned long> bestMetric;
    std::size_t start = text.find('\n'); // after the heading
    while (start != std::string_view::npos && start < text.size()) {
        std::size_t end = text.find('\n', start + 1);
        const std::string_view line =
            text.substr(start + 1, (end == std::string_view::npos ? text.size() : end) - start - 1);
        start = end;
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; addresses are the
        // network-order value printed in hex.
        std::vector<std::string_view> words;
        for (std::size_t i = 0; i < line.size() && words.size() < 8;) {
            const auto from = line.find_first_not_of(" \t", i);
            if (from == std::string_view::npos)
                break;
            const auto to = std::min(line.find_first_of(" \t", from), line.size());
            words.push_back(line.substr(from, to - from));
            i = to;
        }
        std::uint32_t destination = 0, gateway = 0, mask = 0;
        unsigned flags = 0;
        unsigned long metric = 0;
        if (words.size() < 8 || !parseNumber(words[1], 16, destination) ||
            !parseNumber(words[2], 16, gateway) || !parseNumber(words[3], 16, flags) ||
            !parseNumber(words[6], 10, metric) || !parseNumber(words[7], 16, mask))
            continue;
        if (destination != 0 || mask != 0 || !(flags & kUp) || (flags & kReject))
            continue;
        if (bestMetric && *bestMetric <= metric)
            continue; // the kernel takes the lowest metric
        bestMetric = metric;
        best.device = std::string(words[0]);
        best.gateway.reset();
        if ((flags & kGateway) && gateway != 0) {
            in_addr address{};
            address.s_addr = gateway;
            char dotted[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &address, dotted, sizeof dotted))
                best.gateway = std::string(dotted);
        }
    }
    return best;
}

NetworkInterface::DefaultRoute NetworkInterface::defaultRoute() {
    // The kernel's table, read directly: cheap and never blocking, so a window may call it.
    std::ifstream file("/proc/net/route");
    if (!file)
        return {};
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    return parseRouteTable(text);
}

std::optional<std::string> NetworkInterface::defaultGateway() {
    return defaultRoute().gateway;
}

const std::optional<std::string>& LocalMachine::model() {
    static const std::optional<std::string> model = []() -> std::optional<std::string> {
        std::ifstream file("/sys/class/dmi/id/product_name");
        std::string line;
        if (!file || !std::getline(file, line))
            return std::nullopt;
        line = std::string(trimmed(line));
        if (line.empty())
            return std::nullopt;
        return line;
    }();
    return model;
}

std::string LocalMachine::hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace quarry
