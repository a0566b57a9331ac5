#pragma once

// From `std::stop_token` (how the rest of the engine asks a scan to stop) to Asio cancellation
// (how coroutines learn it), and a way to run one coroutine to its end from plain code.

#include "core/async/awaitables.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace quarry::async {

// Emits terminal cancellation on its slot, on `executor`, once `stop` is requested. Bind the
// slot to the operation it should stop, start it, then watch the token:
//   StopBridge bridge(io.get_executor());
//   asio::co_spawn(io, quietCancellation(scan()),
//                  asio::bind_cancellation_slot(bridge.slot(), handler));
//   bridge.watch(stop);
// Watching only after the start matters when the stop was already requested: the signal then
// reaches the coroutine at its first wait, where it is seen, instead of making co_spawn throw
// before the coroutine's first line. Destroying the bridge stops the watching.
class StopBridge {
public:
    explicit StopBridge(asio::any_io_executor executor);
    StopBridge(const StopBridge&) = delete;
    StopBridge& operator=(const StopBridge&) = delete;

    asio::cancellation_slot slot() { return m_signal->slot(); }
    void watch(std::stop_token stop);

private:
    asio::any_io_executor m_executor;
    std::shared_ptr<asio::cancellation_signal> m_signal;
    std::optional<std::stop_callback<std::function<void()>>> m_callback;
};

void runSync(asio::awaitable<void> task, std::stop_token stop = {});

namespace detail {

// Lets handlers already queued on the executor run first (a stop signal posted before the start
// among them), so a task whose stop was requested before it began sees it at its first line.
template <typename T> asio::awaitable<T> afterQueuedWork(asio::awaitable<T> task) {
    co_await asio::this_coro::throw_if_cancelled(false);
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    co_return co_await std::move(task);
}

// The value of `task` as an optional: co_spawn hands over a default-constructed value along with
// an exception, so it needs a type that has one.
template <typename T> asio::awaitable<std::optional<T>> asOptional(asio::awaitable<T> task) {
    co_return co_await std::move(task);
}

} // namespace detail

// Runs `task` on a private io_context on the calling thread until it ends, cancelling it when
// `stop` is requested, and gives its value. The task runs under `quietCancellation`; a stop
// requested before the call is seen by the task from its first line. For the
// command line, tests and benchmarks; the engine's own coroutines await each other instead. An
// exception escaping `task` (a bug: probes do not throw) is rethrown here.
template <typename T> T runSync(asio::awaitable<T> task, std::stop_token stop = {}) {
    asio::io_context io;
    StopBridge bridge(io.get_executor());
    std::optional<T> value;
    std::exception_ptr failure;
    asio::co_spawn(
        io, detail::afterQueuedWork(detail::asOptional(std::move(task))),
        asio::bind_cancellation_slot(bridge.slot(), [&](std::exception_ptr e, std::optional<T> v) {
            failure = e;
            value = std::move(v);
        }));
    bridge.watch(std::move(stop));
    io.run();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*value);
}

} // namespace quarry::async
