#include "core/probes/dns_resolver.h"

#include "core/async/blocking_pool.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <stop_token>

namespace quarry {

namespace {

using Clock = async::Clock;

// How often a caller looks whether its queued look-up has started.
constexpr auto kStartPoll = std::chrono::milliseconds(5);

async::BlockingPool& lookupPool() {
    // Never destroyed: a look-up blocked in the resolver may still hold a thread at exit.
    static auto* pool = new async::BlockingPool("quarrymap.dns", DNSResolver::poolThreads);
    return *pool;
}

// When a pool thread took the look-up; the epoch while it waits in the queue.
using StartTime = std::atomic<Clock::rep>;

// The resolver's own schedule (5 s per try and two tries per server by default) would hold this
// thread long after its caller gave up: one try per server, each about as long as the caller
// waits. `_res` belongs to the calling thread, so only the pool's look-ups see this.
void limitResolverRetries(Clock::duration timeout) {
    if (res_init() != 0) {
        return;
    }
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeout).count();
    _res.retrans = static_cast<int>(std::clamp<decltype(seconds)>(seconds, 1, RES_MAXRETRANS));
    _res.retry = 1;
}

std::optional<std::string> lookUp(const sockaddr_in& address, Clock::duration timeout,
                                  StartTime& started, std::stop_token stop) {
    if (stop.stop_requested()) {
        return std::nullopt; // the caller gave up while this waited in the queue
    }
    started.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    limitResolverRetries(timeout);
    std::array<char, NI_MAXHOST> host{};
    const int status = getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address,
                                   host.data(), host.size(), nullptr, 0, NI_NAMEREQD);
    if (status != 0 || host[0] == '\0') {
        return std::nullopt;
    }
    return std::string(host.data(), strnlen(host.data(), host.size()));
}

// Ends `timeout` after the look-up started, or at once when cancelled. The pool cannot post to
// the caller's executor safely (the caller may be gone by then), so the wait in the queue is
// polled; with a pool as large as the window it is usually over at the first look.
asio::awaitable<void> expireAfterStart(std::shared_ptr<const StartTime> started,
                                       Clock::duration timeout) {
    co_await asio::this_coro::throw_if_cancelled(false);
    for (;;) {
        if (async::stopRequested(co_await asio::this_coro::cancellation_state)) {
            co_return;
        }
        const Clock::rep at = started->load(std::memory_order_acquire);
        if (at != 0) {
            const Clock::time_point deadline{Clock::duration(at) + timeout};
            co_await async::sleepFor(deadline - Clock::now());
            co_return;
        }
        co_await async::sleepFor(kStartPoll);
    }
}

} // namespace

asio::awaitable<std::optional<std::string>>
DNSResolver::reverseLookup(std::string ip, async::Clock::duration timeout) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1 ||
        async::stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return std::nullopt;
    }
    auto started = std::make_shared<StartTime>(0);
    auto work = [address, timeout, started](std::stop_token stop) {
        return lookUp(address, timeout, *started, std::move(stop));
    };
    using namespace asio::experimental::awaitable_operators;
    auto lookup = async::runBlocking(lookupPool(), std::move(work));
    auto outcome = co_await (std::move(lookup) || expireAfterStart(started, timeout));
    // runBlocking wraps the answer once more; an absent answer and a lost race both give nothing.
    if (outcome.index() != 0 || !std::get<0>(outcome)) {
        co_return std::nullopt;
    }
    co_return std::move(*std::get<0>(outcome));
}

} // namespace quarry
