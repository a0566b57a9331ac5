#include "app/platform/engine_executor.h"

#include "core/async/stop_bridge.h"

#include <pthread.h>

#include <memory>
#include <thread>

namespace quarry {

EngineExecutor& EngineExecutor::shared() {
    // Never destroyed: the process may exit while the thread still runs.
    static auto* executor = new EngineExecutor();
    return *executor;
}

EngineExecutor::EngineExecutor() : m_work(asio::make_work_guard(m_io)) {
    std::thread([this] {
        pthread_setname_np(pthread_self(), "quarrymap.probe");
        m_io.run();
    }).detach();
}

void EngineExecutor::spawn(Task makeTask, std::stop_token stop) {
    asio::post(m_io, [this, makeTask = std::move(makeTask), stop = std::move(stop)]() mutable {
        auto bridge = std::make_shared<async::StopBridge>(m_io.get_executor());
        asio::co_spawn(
            m_io, async::quietCancellation(makeTask()),
            asio::bind_cancellation_slot(bridge->slot(), [bridge](std::exception_ptr) {}));
        bridge->watch(std::move(stop));
    });
}

} // namespace quarry
