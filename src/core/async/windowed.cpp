#include "core/async/windowed.h"

#include "core/async/sliding_window.h"

#include <memory>
#include <vector>

namespace quarry::async {

namespace {

// Bookkeeping of one window. Children hold it through a shared pointer, so a child that ends
// after a stop still finds it.
struct Window {
    Window(asio::any_io_executor executor, std::size_t count, std::size_t width, WindowBody body)
        : executor(executor), window(count, width), body(std::move(body)),
          wake(executor, asio::steady_timer::time_point::max()), signals(window.width()) {
        freeSlots.reserve(window.width());
        for (std::size_t i = window.width(); i > 0; --i) {
            freeSlots.push_back(i - 1);
        }
    }

    void fill(const std::shared_ptr<Window>& self) {
        while (const auto index = window.takeNext()) {
            const std::size_t slot = freeSlots.back();
            freeSlots.pop_back();
            asio::co_spawn(executor, quietCancellation(body(*index)),
                           asio::bind_cancellation_slot(
                               signals[slot].slot(),
                               [self, slot](std::exception_ptr) { self->childEnded(self, slot); }));
        }
    }

    void childEnded(const std::shared_ptr<Window>& self, std::size_t slot) {
        window.ended();
        freeSlots.push_back(slot);
        fill(self);
        wake.cancel();
    }

    void stop() {
        window.stop();
        for (auto& signal : signals) {
            signal.emit(asio::cancellation_type::terminal);
        }
    }

    asio::any_io_executor executor;
    SlidingWindow window;
    WindowBody body;
    asio::steady_timer wake;
    std::vector<asio::cancellation_signal> signals;
    std::vector<std::size_t> freeSlots;
};

} // namespace

asio::awaitable<void> forEachWindowed(std::size_t count, std::size_t window, WindowBody body) {
    if (count == 0 || stopRequested(co_await asio::this_coro::cancellation_state)) {
        co_return;
    }
    auto state = std::make_shared<Window>(co_await asio::this_coro::executor, count, window,
                                          std::move(body));
    // The second and later waits happen after a stop; they must not throw.
    const bool throwIfCancelled = co_await asio::this_coro::throw_if_cancelled();
    co_await asio::this_coro::throw_if_cancelled(false);
    state->fill(state);
    while (state->window.running() > 0) {
        co_await state->wake.async_wait(useNothrow);
        if (!state->window.stopped() &&
            stopRequested(co_await asio::this_coro::cancellation_state)) {
            state->stop();
        }
    }
    co_await asio::this_coro::throw_if_cancelled(throwIfCancelled);
}

} // namespace quarry::async
