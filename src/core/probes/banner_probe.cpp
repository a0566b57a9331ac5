#include "core/probes/banner_probe.h"

#include "core/async/blocking_pool.h"
#include "core/async/timeout.h"
#include "core/model/ipv4.h"
#include "core/text/ascii_case.h"
#include "core/text/unicode_text.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <stop_token>

namespace quarry {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

async::BlockingPool& transferPool() {
    // Never destroyed: a transfer may still hold a thread at exit (it ends within its time-out).
    static auto* pool = new async::BlockingPool("quarrymap.http", 16);
    return *pool;
}

// Once, on the first caller's thread, before any transfer runs on the pool.
void initialiseTransfers() {
    static const bool initialised = [] {
        // The process may exit while a cancelled transfer still runs on the pool: without
        // OpenSSL's exit-time clean-up, nothing is torn down under it.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    (void)initialised;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    if (start == 0) {
        return;
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

// The state of one transfer, shared with libcurl's callbacks on the worker thread.
struct Transfer {
    std::string body;
    bool capped = false;
    std::stop_token stop;
    milliseconds idleLimit{};
    Clock::time_point lastActivity;
    curl_off_t lastBytes = 0;
};

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    const std::size_t room = BannerProbe::bodyLimit - transfer.body.size();
    if (length > room) {
        // Enough read: keep what fits and end the transfer (libcurl reports a write error).
        transfer.body.append(data, room);
        transfer.capped = true;
        return 0;
    }
    transfer.body.append(data, length);
    return length;
}

// Ends a transfer when the caller gave up, or when no byte arrived for the idle limit
// (libcurl's own low-speed limit counts whole seconds only).
int watchTransfer(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.stop.stop_requested()) {
        return 1;
    }
    const auto now = Clock::now();
    if (received != transfer.lastBytes) {
        transfer.lastBytes = received;
        transfer.lastActivity = now;
    } else if (now - transfer.lastActivity > transfer.idleLimit) {
        return 1;
    }
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct Hop {
    std::string scheme;
    std::string host;
};

// Scheme and host of an absolute URL, as libcurl will read them.
std::optional<Hop> hopOf(const std::string& url) {
    std::unique_ptr<CURLU, CurlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    Hop hop;
    for (auto [part, into] :
         {std::pair{CURLUPART_SCHEME, &hop.scheme}, std::pair{CURLUPART_HOST, &hop.host}}) {
        char* value = nullptr;
        if (curl_url_get(parsed.get(), part, &value, 0) != CURLUE_OK) {
            return std::nullopt;
        }
        *into = value;
        curl_free(value);
    }
    if (hop.scheme != "http" && hop.scheme != "https") {
        return std::nullopt;
    }
    return hop;
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The body of the page at `url` after redirects, cut at the limit on a character boundary;
// nothing on any failure. A redirect is followed only to the same `device` address literal (the
// scheme and the port may change): anywhere else, the scanning machine itself included, the read
// ends with nothing. Runs on the transfer pool.
std::optional<std::string> download(std::string url, const std::string& device,
                                    milliseconds idleLimit, std::stop_token stop) {
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    std::unique_ptr<curl_slist, CurlDeleter> headers;
    for (const std::string& line : {"Accept: " + std::string(BannerProbe::accept),
                                    "User-Agent: " + std::string(BannerProbe::userAgent)}) {
        curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
        if (!extended) {
            return std::nullopt;
        }
        headers.release();
        headers.reset(extended);
    }
    if (!handle) {
        return std::nullopt;
    }
    const auto deadline = Clock::now() + BannerProbe::resourceTimeout;
    Transfer transfer;
    transfer.stop = std::move(stop);
    transfer.idleLimit = idleLimit;

    for (int hops = 0; hops <= BannerProbe::maxRedirects; ++hops) {
        const auto hop = hopOf(url);
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (!hop || hop->host != device || left.count() <= 0 || transfer.stop.stop_requested()) {
            return std::nullopt;
        }
        // Decided again for every hop: a local device's self-signed certificate is accepted
        // for reading its title, and a redirect elsewhere gets full checks.
        const bool anyCertificate =
            hop->scheme == "https" && TrustAllDelegate::acceptsAnyCertificate(hop->host);
        CURL* h = handle.get();
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::min(left, idleLimit).count()));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, anyCertificate ? 0L : 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, anyCertificate ? 0L : 2L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, takeBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watchTransfer);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

        transfer.body.clear();
        transfer.capped = false;
        transfer.lastBytes = 0;
        transfer.lastActivity = Clock::now();
        const CURLcode outcome = curl_easy_perform(h);
        if (outcome != CURLE_OK && !(outcome == CURLE_WRITE_ERROR && transfer.capped)) {
            return std::nullopt;
        }
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
        if (!isRedirect(status) || !location) {
            if (transfer.capped) {
                // The cut may split a character; the bytes before it are judged alone.
                transfer.body.resize(text::withoutCutCharacter(transfer.body).size());
            }
            return std::move(transfer.body);
        }
        url = location;
    }
    return std::nullopt; // too many redirects
}

std::string urlFor(const std::string& ip, const std::string& scheme, std::optional<int> port) {
    std::string url = scheme + "://" + ip;
    if (port) {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, *port).ptr;
        url += ':';
        url.append(digits, end);
    }
    return url + "/";
}

asio::awaitable<std::optional<std::string>> readGreeting(asio::ip::tcp::socket& socket,
                                                         asio::ip::tcp::endpoint peer) {
    auto [connectError] = co_await socket.async_connect(peer, async::useNothrow);
    if (connectError) {
        co_return std::nullopt;
    }
    std::array<std::uint8_t, BannerProbe::bannerLimit> greeting;
    auto [readError, received] =
        co_await socket.async_read_some(asio::buffer(greeting), async::useNothrow);
    co_return BannerProbe::firstLine(std::span(greeting.data(), received));
}

} // namespace

bool TrustAllDelegate::isLocalIP(std::string_view host) {
    return IPv4::isPrivate(host);
}

bool TrustAllDelegate::acceptsAnyCertificate(std::string_view host) {
    in_addr literal{};
    const std::string text(host);
    return inet_pton(AF_INET, text.c_str(), &literal) == 1 && isLocalIP(host);
}

std::optional<std::string> BannerProbe::extractTitle(std::string_view page) {
    const auto open = text::findIgnoringAsciiCase(page, "<title");
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const auto openEnd = page.find('>', open + 6);
    if (openEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const auto close = text::findIgnoringAsciiCase(page, "</title>", openEnd + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string title(page.substr(openEnd + 1, close - openEnd - 1));
    replaceAll(title, "&amp;", "&");
    replaceAll(title, "&lt;", "<");
    replaceAll(title, "&gt;", ">");
    replaceAll(title, "&quot;", "\"");
    replaceAll(title, "&#39;", "'");
    replaceAll(title, "&nbsp;", " ");
    const auto trimmed = text::trimWhitespace(title);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return std::string(trimmed);
}

std::optional<std::string> BannerProbe::firstLine(std::span<const std::uint8_t> greeting) {
    const std::string_view text(reinterpret_cast<const char*>(greeting.data()), greeting.size());
    if (text.empty() || !text::isValidUtf8(text)) {
        return std::nullopt;
    }
    const auto start = text.find_first_not_of("\r\n");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const auto end = text.find_first_of("\r\n", start);
    return std::string(text::trimWhitespace(text.substr(start, end - start)));
}

asio::awaitable<std::optional<std::string>>
BannerProbe::fetchHTTPTitle(std::string ip, std::string scheme, std::optional<int> port,
                            std::chrono::milliseconds timeout) {
    if (port && (*port < 1 || *port > 65535)) {
        co_return std::nullopt;
    }
    initialiseTransfers();
    // Named, not a temporary: g++ 12 destroys a lambda temporary with non-trivial captures
    // twice when it is an argument of a coroutine call.
    auto transfer = [url = urlFor(ip, scheme, port), ip, timeout](std::stop_token stop) {
        return download(url, ip, timeout, std::move(stop));
    };
    auto body = co_await async::runBlocking(transferPool(), std::move(transfer));
    if (!body || !*body || !text::isValidUtf8(**body)) {
        co_return std::nullopt;
    }
    co_return extractTitle(**body);
}

asio::awaitable<std::optional<std::string>> BannerProbe::fetchSSHBanner(std::string ip, int port,
                                                                        int timeoutMs) {
    asio::error_code error;
    const auto address = asio::ip::make_address_v4(ip, error);
    if (error || port < 1 || port > 65535 ||
        async::stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return std::nullopt;
    }
    asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
    auto banner = co_await async::withTimeout(
        readGreeting(socket, {address, static_cast<std::uint16_t>(port)}), milliseconds(timeoutMs));
    socket.close(error);
    co_return banner;
}

asio::awaitable<std::optional<std::string>> BannerProbe::fetch(std::string ip,
                                                               std::vector<int> openPorts) {
    const auto has = [&](int port) {
        return std::find(openPorts.begin(), openPorts.end(), port) != openPorts.end();
    };
    if (has(443) && !async::stopRequested(co_await asio::this_coro::cancellation_state)) {
        if (auto title = co_await fetchHTTPTitle(ip, "https", std::nullopt, requestTimeout)) {
            co_return title;
        }
    }
    if (has(80) && !async::stopRequested(co_await asio::this_coro::cancellation_state)) {
        if (auto title = co_await fetchHTTPTitle(ip, "http", std::nullopt, requestTimeout)) {
            co_return title;
        }
    }
    if (has(22) && !async::stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return co_await fetchSSHBanner(ip, 22, 1000);
    }
    co_return std::nullopt;
}

} // namespace quarry
