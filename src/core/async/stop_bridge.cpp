#include "core/async/stop_bridge.h"

namespace quarry::async {

StopBridge::StopBridge(asio::any_io_executor executor)
    : m_executor(std::move(executor)), m_signal(std::make_shared<asio::cancellation_signal>()) {}

void StopBridge::watch(std::stop_token stop) {
    // The stop request may come from any thread; the signal is only touched on its executor.
    m_callback.emplace(std::move(stop), [executor = m_executor, signal = m_signal] {
        asio::post(executor, [signal] { signal->emit(asio::cancellation_type::terminal); });
    });
}

void runSync(asio::awaitable<void> task, std::stop_token stop) {
    asio::io_context io;
    StopBridge bridge(io.get_executor());
    std::exception_ptr failure;
    asio::co_spawn(
        io, detail::afterQueuedWork(std::move(task)),
        asio::bind_cancellation_slot(bridge.slot(), [&](std::exception_ptr e) { failure = e; }));
    bridge.watch(std::move(stop));
    io.run();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace quarry::async
