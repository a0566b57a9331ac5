#include "core/probes/network_interface.h"

#include "core/model/localization.h"
#include "core/probes/command_runner.h"
#include "core/probes/system_tools.h"

#include <algorithm>
#include <arpa/inet.h>
#include <bit>
#include <charconv>
#include <fstream>
#include <ifaddrs.h>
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

NetworkInterface::DefaultRoute NetworkInterface::parseDefaultRoute(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (!startsWith(line, "default"))
            continue;
        // "default via 192.168.1.1 dev wlp2s0 proto dhcp metric 600"
        std::vector<std::string_view> words;
        for (std::size_t i = 0; i < line.size();) {
            const auto from = line.find_first_not_of(" \t", i);
            if (from == std::string_view::npos)
                break;
            const auto to = std::min(line.find_first_of(" \t", from), line.size());
            words.push_back(line.substr(from, to - from));
            i = to;
        }
        DefaultRoute route;
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            if (words[i] == "via" && IPv4::uint32(words[i + 1]) &&
                words[i + 1].find_first_not_of("0123456789.") == std::string_view::npos)
                route.gateway = std::string(words[i + 1]);
            if (words[i] == "dev")
                route.device = std::string(words[i + 1]);
        }
        return route;
    }
    return {};
}

NetworkInterface::DefaultRoute NetworkInterface::defaultRoute() {
    CommandRunner runner;
    const auto outcome = runner.run(systemTool("ip"), {"-4", "route", "show", "default"},
                                    std::chrono::seconds(3), [] { return std::string(); });
    if (outcome.stopReason || outcome.startError)
        return {};
    return parseDefaultRoute(outcome.output);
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
