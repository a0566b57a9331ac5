#pragma once

// The engine's one door to Asio's coroutine support. Every engine file that writes coroutines
// includes this header instead of naming Asio's experimental headers itself (in Asio 1.22 the
// awaitable operators and as_tuple still live in `experimental`).
//
// Conventions for asynchronous engine code:
// - A probe is an `asio::awaitable<T>` that runs on the executor of whoever awaits it
//   (`co_await asio::this_coro::executor`); it owns no io_context or thread of its own.
// - Coroutines of one scan run on one single-threaded io_context (or one strand), so state
//   shared between sibling coroutines needs no lock.
// - A probe reports failure as an absent value and never lets an exception escape. Asio calls
//   whose failure is an ordinary outcome use `useNothrow` and look at the error code.
// - Every network operation carries a time-out: `withTimeout` (timeout.h) races it against a
//   fresh timer; the loser is cancelled and the race ends when both have finished.
// - Blocking system calls (getnameinfo, libcurl) run on a bounded `BlockingPool`
//   (blocking_pool.h), never on the io_context's thread.
// - A caller's `std::stop_token` reaches coroutines as Asio terminal cancellation through
//   `StopBridge` (stop_bridge.h); `runSync` runs one coroutine to its end on the calling thread.
// - Cancellation is observed explicitly. Asio by default throws `operation_aborted` from any
//   `co_await` of an awaitable once its thread of execution was cancelled; the engine's entry
//   points (`runSync`, `forEachWindowed` children, and whoever else co_spawns engine work)
//   wrap their task in `quietCancellation` to turn that off, and the helpers here check
//   `stopRequested(co_await asio::this_coro::cancellation_state)` before they start to wait, so
//   a probe that is stopped returns its partial or absent result instead of unwinding.
//   Asio cancellation is edge-triggered: an operation started after the signal was emitted is
//   not cancelled, which is why long waits check the state first.
// - g++ 12 destroys a lambda temporary twice when it is an argument of a coroutine call
//   (`co_await runBlocking(pool, [name = std::string(...)] {...})`, or a lambda converted to a
//   `std::function` parameter such as `WindowBody`): with captures that own memory this is a
//   double free. Name such a lambda first and pass it with std::move. Lambdas that capture
//   only references or trivially copyable values are unaffected.
// - g++ 12 also corrupts a coroutine's state when the condition of an `if` awaits a class-type
//   result tested through its operator bool (`if (co_await wake(...))` on a Result): the
//   coroutine later resumes at an invalid point. Await into a named value first, then test it.

#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>

namespace quarry::async {

using namespace asio::experimental::awaitable_operators;

// Completion token for awaited operations whose error is a normal result:
// `auto [ec, n] = co_await socket.async_read_some(buffer, useNothrow);`
inline constexpr auto useNothrow = asio::experimental::as_tuple(asio::use_awaitable);

// Whether a coroutine's cancellation state says it was asked to stop (any cancellation type).
inline bool stopRequested(const asio::cancellation_state& state) {
    return state.cancelled() != asio::cancellation_type::none;
}

// Runs `task` with Asio's throw-on-cancel turned off for the thread of execution that awaits
// it. Use it as the outermost layer of anything given to co_spawn.
template <typename T> asio::awaitable<T> quietCancellation(asio::awaitable<T> task) {
    co_await asio::this_coro::throw_if_cancelled(false);
    co_return co_await std::move(task);
}

} // namespace quarry::async
