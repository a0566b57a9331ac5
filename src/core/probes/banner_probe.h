#pragma once

// One short identifying text from a host whose open ports are known: the title of its web page
// over HTTPS or HTTP, else the identification line its SSH server sends first.

#include "core/async/awaitables.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

class BannerProbe {
public:
    static constexpr std::string_view userAgent = "Quarrymap/0.9";
    static constexpr std::string_view accept = "text/html,*/*;q=0.5";
    // Only this much of a page is read; the transfer stops there.
    static constexpr std::size_t bodyLimit = 65536;
    // Only this much of an SSH greeting is read.
    static constexpr std::size_t bannerLimit = 256;
    static constexpr std::chrono::milliseconds requestTimeout{1500};  // idle, and to connect
    static constexpr std::chrono::milliseconds resourceTimeout{2000}; // the whole transfer
    static constexpr int maxRedirects = 10;

    // Tries, in order and while the caller is not stopped: the HTTPS title when 443 is open,
    // the HTTP title when 80 is open, the SSH banner when 22 is open. The first text wins.
    static asio::awaitable<std::optional<std::string>> fetch(std::string ip,
                                                             std::vector<int> openPorts);

    // GET "/" of `scheme` ("http" or "https") on `ip` (and `port` when given), following
    // redirects itself, but only to the same address literal `ip` (scheme and port may change):
    // a redirect anywhere else ends the read with nothing, so no other host's title is credited
    // to this device and no request goes elsewhere. Each hop's certificate is accepted unchecked
    // only when its host is a local address literal (`TrustAllDelegate`). The status code does
    // not matter. Nothing on any transfer error, when the bytes read (the first `bodyLimit`,
    // less a character cut by that limit) are not UTF-8, or without title.
    static asio::awaitable<std::optional<std::string>>
    fetchHTTPTitle(std::string ip, std::string scheme, std::optional<int> port,
                   std::chrono::milliseconds timeout);

    // The first line the server on `port` sends within `timeoutMs`, trimmed; nothing is sent.
    static asio::awaitable<std::optional<std::string>> fetchSSHBanner(std::string ip, int port,
                                                                      int timeoutMs);

    // The text of the first <title ...>...</title> (tag names in any case), with &amp; &lt;
    // &gt; &quot; &#39; &nbsp; decoded (&amp; first) and white space trimmed at both ends;
    // nothing when there is none or it is empty. Linear in the page's length.
    static std::optional<std::string> extractTitle(std::string_view page);

    // The first non-empty line of an SSH greeting, trimmed (a line of spaces gives an empty
    // text); nothing when the bytes are empty, not UTF-8, or hold no line.
    static std::optional<std::string> firstLine(std::span<const std::uint8_t> greeting);
};

// The certificate decision of the title read.
class TrustAllDelegate {
public:
    // Whether `host` reads as a dotted-quad address in 10/8, 127/8, 169.254/16, 172.16/12 or
    // 192.168/16.
    static bool isLocalIP(std::string_view host);

    // Whether a hop to `host` may skip certificate checks: a local address, written as the
    // exact literal the connection will use (so no name lookup can stand behind it).
    static bool acceptsAnyCertificate(std::string_view host);
};

} // namespace quarry
