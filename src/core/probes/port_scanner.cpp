#include "core/probes/port_scanner.h"

#include "core/async/timeout.h"
#include "core/async/windowed.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <set>
#include <utility>

namespace quarry {

namespace {

struct ServiceName {
    int port;
    std::string_view name;
};

// Sorted by port, for binary search.
constexpr std::array<ServiceName, 67> serviceNames{{
    {20, "ftp-data"},
    {21, "ftp"},
    {22, "ssh"},
    {23, "telnet"},
    {25, "smtp"},
    {53, "dns"},
    {67, "dhcp"},
    {80, "http"},
    {110, "pop3"},
    {119, "nntp"},
    {123, "ntp"},
    {137, "netbios-ns"},
    {139, "netbios-ssn"},
    {143, "imap"},
    {161, "snmp"},
    {389, "ldap"},
    {443, "https"},
    {445, "smb"},
    {465, "smtps"},
    {514, "syslog"},
    {515, "lpd"},
    {548, "afp"},
    {554, "rtsp"},
    {587, "submission"},
    {631, "ipp"},
    {636, "ldaps"},
    {873, "rsync"},
    {990, "ftps"},
    {993, "imaps"},
    {995, "pop3s"},
    {1194, "openvpn"},
    {1433, "mssql"},
    {1521, "oracle"},
    {1723, "pptp"},
    {1812, "radius"},
    {1900, "ssdp"},
    {2049, "nfs"},
    {3128, "proxy"},
    {3306, "mysql"},
    {3389, "rdp"},
    {3690, "svn"},
    {5000, "synology"},
    {5060, "sip"},
    {5222, "xmpp"},
    {5353, "mdns"},
    {5432, "postgres"},
    {5672, "amqp"},
    {5900, "vnc"},
    {5985, "winrm"},
    {6379, "redis"},
    {6443, "k8s"},
    {7000, "airplay"},
    {8000, "http-alt"},
    {8008, "http-alt"},
    {8009, "cast"},
    {8080, "http-proxy"},
    {8081, "http-proxy"},
    {8443, "https-alt"},
    {8888, "http-alt"},
    {9090, "prometheus"},
    {9100, "printer"},
    {9200, "elasticsearch"},
    {9418, "git"},
    {11211, "memcached"},
    {27017, "mongodb"},
    {32400, "plex"},
    {62078, "iphone-sync"},
}};

static_assert(std::is_sorted(serviceNames.begin(), serviceNames.end(),
                             [](const ServiceName& a, const ServiceName& b) {
                                 return a.port < b.port;
                             }));

// The length of the space separator or tab that `text` starts with, or 0. These are the
// characters a port field may carry around its numbers: tab, and Unicode's space separators
// (U+0020, U+00A0, U+1680, U+2000-U+200A, U+202F, U+205F, U+3000). Line breaks are not.
std::size_t leadingSpaceLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(0) == 0x20 || byte(0) == 0x09) {
        return 1;
    }
    if (text.size() >= 2 && byte(0) == 0xC2 && byte(1) == 0xA0) {
        return 2;
    }
    if (text.size() >= 3) {
        const unsigned b0 = byte(0), b1 = byte(1), b2 = byte(2);
        if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) {
            return 3; // U+1680
        }
        if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xAF)) {
            return 3; // U+2000-U+200A, U+202F
        }
        if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) {
            return 3; // U+205F
        }
        if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) {
            return 3; // U+3000
        }
    }
    return 0;
}

std::size_t trailingSpaceLength(std::string_view text) {
    for (std::size_t length : {1u, 2u, 3u}) {
        if (text.size() >= length &&
            leadingSpaceLength(text.substr(text.size() - length)) == length) {
            return length;
        }
    }
    return 0;
}

std::string_view trimSpaces(std::string_view text) {
    while (std::size_t n = leadingSpaceLength(text)) {
        text.remove_prefix(n);
    }
    while (std::size_t n = trailingSpaceLength(text)) {
        text.remove_suffix(n);
    }
    return text;
}

// A port number in the usual integer syntax: ASCII digits with an optional sign.
std::optional<int> parsePort(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        return std::nullopt; // far beyond any port, or any integer
    }
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (negative || value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

asio::awaitable<bool> connects(asio::ip::tcp::socket& socket, asio::ip::tcp::endpoint peer) {
    auto [error] = co_await socket.async_connect(peer, async::useNothrow);
    co_return !error;
}

asio::awaitable<bool> probeOne(asio::ip::address_v4 address, int port, int timeoutMs) {
    if (port < 1 || port > 65535 ||
        async::stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return false;
    }
    asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
    const asio::ip::tcp::endpoint peer(address, static_cast<std::uint16_t>(port));
    const auto open =
        co_await async::withTimeout(connects(socket, peer), std::chrono::milliseconds(timeoutMs));
    asio::error_code ignored;
    socket.close(ignored);
    co_return open.value_or(false);
}

} // namespace

const std::vector<int>& PortScanner::commonPorts() {
    static const std::vector<int> ports{22, 80, 443, 445, 548, 3389, 5900, 8080, 8443, 9100, 62078};
    return ports;
}

asio::awaitable<std::vector<int>> PortScanner::probe(std::string ip, std::vector<int> ports,
                                                     int timeoutMs) {
    co_return co_await probeShared(
        std::move(ip), std::make_shared<const std::vector<int>>(std::move(ports)), timeoutMs);
}

asio::awaitable<std::vector<int>> PortScanner::probeShared(std::string ip, SharedPorts ports,
                                                           int timeoutMs) {
    std::vector<int> open;
    asio::error_code error;
    const auto address = asio::ip::make_address_v4(ip, error);
    if (error || ports->empty()) {
        co_return open;
    }
    co_await async::forEachWindowed(ports->size(), perHostConcurrency,
                                    [&](std::size_t index) -> asio::awaitable<void> {
                                        const int port = (*ports)[index];
                                        if (co_await probeOne(address, port, timeoutMs)) {
                                            open.push_back(port);
                                        }
                                    });
    std::sort(open.begin(), open.end());
    co_return open;
}

std::optional<std::vector<int>> PortScanner::parsePorts(std::string_view text) {
    std::set<int> ports;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const auto piece = trimSpaces(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (piece.empty()) {
            continue;
        }
        const auto hyphen = piece.find('-');
        if (hyphen == std::string_view::npos) {
            const auto port = parsePort(piece);
            if (!port) {
                return std::nullopt;
            }
            ports.insert(*port);
            continue;
        }
        const auto lowText = trimSpaces(piece.substr(0, hyphen));
        const auto highText = trimSpaces(piece.substr(hyphen + 1));
        if (lowText.empty()) {
            return std::nullopt;
        }
        const auto low = parsePort(lowText);
        const auto high = parsePort(highText);
        if (!low || !high || *low > *high) {
            return std::nullopt;
        }
        for (int port = *low; port <= *high; ++port) {
            ports.insert(port);
        }
    }
    if (ports.empty()) {
        return std::nullopt;
    }
    return std::vector<int>(ports.begin(), ports.end());
}

std::string PortScanner::formatList(std::span<const int> ports) {
    std::string text;
    for (const int port : ports) {
        if (!text.empty()) {
            text += ", ";
        }
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, port).ptr;
        text.append(digits, end);
        if (const auto name = serviceName(port)) {
            text += " (";
            text += *name;
            text += ')';
        }
    }
    return text;
}

std::optional<std::string_view> PortScanner::serviceName(int port) {
    const auto it =
        std::lower_bound(serviceNames.begin(), serviceNames.end(), port,
                         [](const ServiceName& entry, int wanted) { return entry.port < wanted; });
    if (it == serviceNames.end() || it->port != port) {
        return std::nullopt;
    }
    return it->name;
}

} // namespace quarry
