#pragma once

// Time limits for awaited work: a sleep that never throws, and a race of an operation against
// a fresh timer.

#include "core/async/awaitables.h"

#include <chrono>
#include <optional>
#include <type_traits>

namespace quarry::async {

using Clock = std::chrono::steady_clock;

// Sleeps for `duration` on the awaiting coroutine's executor; ends early, without throwing,
// when cancelled. A zero or negative duration ends at the next turn of the executor.
asio::awaitable<void> sleepFor(Clock::duration duration);

namespace detail {

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

// An optional result stays as it is; anything else is wrapped in an optional.
template <typename T>
using TimedResult = std::conditional_t<IsOptional<T>::value, T, std::optional<T>>;

template <typename T> asio::awaitable<TimedResult<T>> catchAll(asio::awaitable<T> operation) {
    try {
        co_return co_await std::move(operation);
    } catch (...) {
        co_return std::nullopt;
    }
}

inline asio::awaitable<bool> catchAll(asio::awaitable<void> operation) {
    try {
        co_await std::move(operation);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

} // namespace detail

// Runs `operation` with a time limit. A caller that is already stopped gets nothing at once,
// without starting the operation. Otherwise it gives its value when it finishes first, nothing when
// the limit passes first (the operation is then cancelled), or nothing when it throws. An operation
// that already yields an optional is not wrapped twice: `withTimeout(awaitable<optional<X>>)`
// gives `optional<X>`.
//
// The race ends only once the loser has finished too, so `operation` must honour Asio
// cancellation (all Asio socket and timer operations do; blocking work goes through
// `runBlocking`, which does as well).
template <typename T>
asio::awaitable<detail::TimedResult<T>> withTimeout(asio::awaitable<T> operation,
                                                    Clock::duration limit) {
    if (stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return std::nullopt;
    }
    auto outcome = co_await (detail::catchAll(std::move(operation)) || sleepFor(limit));
    if (outcome.index() == 0) {
        co_return std::move(std::get<0>(outcome));
    }
    co_return std::nullopt;
}

// The same for an operation without a value: true when it finished in time without throwing.
asio::awaitable<bool> withTimeout(asio::awaitable<void> operation, Clock::duration limit);

} // namespace quarry::async
