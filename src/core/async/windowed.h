#pragma once

// A sliding window of child coroutines: the engine's form of a task group that keeps at most N
// children in flight.

#include "core/async/awaitables.h"

#include <cstddef>
#include <functional>

namespace quarry::async {

using WindowBody = std::function<asio::awaitable<void>(std::size_t index)>;

// Runs `body(i)` for every i in [0, count), starting them in index order with at most `window`
// running at once; a child that ends makes room for the next. Children report through state
// they share with the caller (one executor, so no lock). When the awaiting coroutine is
// cancelled, no further child starts, the running ones are cancelled, and this returns once they
// have all ended; the caller keeps whatever they had reported. A child that throws simply ends.
// Must run on a single-threaded executor or a strand.
asio::awaitable<void> forEachWindowed(std::size_t count, std::size_t window, WindowBody body);

} // namespace quarry::async
