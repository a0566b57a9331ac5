#pragma once

// A bounded pool of threads for blocking system calls, and the bridge that lets a coroutine
// await such a call without blocking its executor.

#include "core/async/awaitables.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace quarry::async {

// A fixed number of threads that run posted work in order of arrival. Work waits in the queue
// while every thread is busy, so a flood of calls never becomes a flood of threads.
class BlockingPool {
public:
    BlockingPool(std::string name, std::size_t threads);
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;
    ~BlockingPool();

    const std::string& name() const { return m_name; }
    std::size_t threadCount() const { return m_threads; }
    asio::thread_pool::executor_type executor() { return m_pool.get_executor(); }

private:
    std::string m_name;
    std::size_t m_threads;
    asio::thread_pool m_pool{0};
    std::vector<std::thread> m_workers;
};

namespace detail {

// One awaited call: whoever claims first (the worker with its value, or the awaiting side's
// cancellation) completes the caller; the other finds the claim taken and does nothing.
template <typename R, typename Handler> class BlockingCall {
public:
    explicit BlockingCall(Handler handler)
        : m_handler(std::move(handler)),
          m_work(asio::prefer(asio::get_associated_executor(m_handler),
                              asio::execution::outstanding_work.tracked)) {}

    std::stop_token stopToken() const { return m_stop.get_token(); }

    // Cancellation arrives on the caller's executor; the worker keeps running, but is told to
    // stop through its stop token and its answer is dropped.
    void listenForCancellation(const std::shared_ptr<BlockingCall>& self) {
        m_slot = asio::get_associated_cancellation_slot(m_handler);
        if (m_slot.is_connected()) {
            m_slot.assign([weak = std::weak_ptr<BlockingCall>(self)](asio::cancellation_type) {
                if (auto call = weak.lock()) {
                    call->m_stop.request_stop();
                    call->complete(call, std::nullopt);
                }
            });
        }
    }

    void complete(const std::shared_ptr<BlockingCall>& self, std::optional<R> value) {
        if (m_claimed.exchange(true)) {
            return;
        }
        auto work = std::move(m_work);
        asio::post(work, [self, value = std::move(value)]() mutable {
            // Runs on the caller's executor, where the cancellation slot may be touched.
            if (self->m_slot.is_connected()) {
                self->m_slot.clear();
            }
            auto handler = std::move(self->m_handler);
            std::move(handler)(std::move(value));
        });
    }

private:
    Handler m_handler;
    asio::any_io_executor m_work;
    asio::cancellation_slot m_slot;
    std::stop_source m_stop;
    std::atomic<bool> m_claimed{false};
};

template <typename F> auto invokeBlocking(F& function, std::stop_token stop) {
    if constexpr (std::is_invocable_v<F&, std::stop_token>) {
        return function(std::move(stop));
    } else {
        return function();
    }
}

template <typename F> struct BlockingResultOf {
    using type = decltype(invokeBlocking(std::declval<F&>(), std::stop_token{}));
};

} // namespace detail

// Runs `function` on `pool` and resumes the awaiting coroutine on its own executor with the
// result. `function` may take a `std::stop_token`, which is signalled when the awaiting side is
// cancelled. A caller that is already stopped gets nothing without a call. Cancellation resumes the
// caller at once with nothing, even while the call is still blocked; the worker then finishes in
// the background and its result is dropped.
template <typename F>
auto runBlocking(BlockingPool& pool, F function)
    -> asio::awaitable<std::optional<typename detail::BlockingResultOf<F>::type>> {
    using R = typename detail::BlockingResultOf<F>::type;
    if (stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return std::nullopt;
    }
    auto initiate = [&pool, function = std::move(function)](auto handler) mutable {
        using Call = detail::BlockingCall<R, decltype(handler)>;
        auto call = std::make_shared<Call>(std::move(handler));
        call->listenForCancellation(call);
        asio::post(pool.executor(), [call, function = std::move(function)]() mutable {
            std::optional<R> value;
            try {
                value.emplace(detail::invokeBlocking(function, call->stopToken()));
            } catch (...) {
            }
            call->complete(call, std::move(value));
        });
    };
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(std::optional<R>)>(
        std::move(initiate), asio::use_awaitable);
}

} // namespace quarry::async
