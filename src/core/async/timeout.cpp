#include "core/async/timeout.h"

namespace quarry::async {

asio::awaitable<void> sleepFor(Clock::duration duration) {
    if (stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return;
    }
    asio::steady_timer timer(co_await asio::this_coro::executor);
    timer.expires_after(duration);
    co_await timer.async_wait(useNothrow);
}

asio::awaitable<bool> withTimeout(asio::awaitable<void> operation, Clock::duration limit) {
    if (stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return false;
    }
    auto outcome = co_await (detail::catchAll(std::move(operation)) || sleepFor(limit));
    co_return outcome.index() == 0 && std::get<0>(outcome);
}

} // namespace quarry::async
