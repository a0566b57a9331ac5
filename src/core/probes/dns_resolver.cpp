#include "core/probes/dns_resolver.h"

#include "core/async/blocking_pool.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
#include <stop_token>

namespace quarry {

namespace {

async::BlockingPool& lookupPool() {
    // Never destroyed: a look-up blocked in the resolver may still hold a thread at exit.
    static auto* pool = new async::BlockingPool("quarrymap.dns", DNSResolver::poolThreads);
    return *pool;
}

std::optional<std::string> lookUp(const sockaddr_in& address, std::stop_token stop) {
    if (stop.stop_requested()) {
        return std::nullopt; // the caller gave up while this waited in the queue
    }
    std::array<char, NI_MAXHOST> host{};
    const int status = getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address,
                                   host.data(), host.size(), nullptr, 0, NI_NAMEREQD);
    if (status != 0 || host[0] == '\0') {
        return std::nullopt;
    }
    return std::string(host.data(), strnlen(host.data(), host.size()));
}

} // namespace

asio::awaitable<std::optional<std::string>>
DNSResolver::reverseLookup(std::string ip, async::Clock::duration timeout) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) {
        co_return std::nullopt;
    }
    auto lookup = async::runBlocking(
        lookupPool(), [address](std::stop_token stop) { return lookUp(address, std::move(stop)); });
    auto name = co_await async::withTimeout(std::move(lookup), timeout);
    // runBlocking wraps the answer once more; an absent answer and a lost race both give nothing.
    co_return name ? std::move(*name) : std::nullopt;
}

} // namespace quarry
