#pragma once

#include "core/async/awaitables.h"

#include <functional>
#include <stop_token>

namespace quarry {

// One thread ("quarrymap.probe") on which the application runs the engine's coroutines that it
// awaits outside a scan run: the operations on single hosts. Created on first
// use and never destroyed, like the engine's other process-wide services; each task is stopped
// by its own stop token, so nothing of a stopped task stays on the thread.
class EngineExecutor {
public:
    using Task = std::function<asio::awaitable<void>()>;

    static EngineExecutor& shared();

    // Starts the coroutine `makeTask()` on the engine thread; a stop request on `stop` reaches
    // it as Asio cancellation. The task reports its own result (from the engine thread).
    void spawn(Task makeTask, std::stop_token stop);

private:
    EngineExecutor();

    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
};

} // namespace quarry
