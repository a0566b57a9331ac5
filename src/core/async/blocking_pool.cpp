#include "core/async/blocking_pool.h"

#include <pthread.h>

namespace quarry::async {

BlockingPool::BlockingPool(std::string name, std::size_t threads)
    : m_name(std::move(name)), m_threads(threads == 0 ? 1 : threads) {
    m_workers.reserve(m_threads);
    for (std::size_t i = 0; i < m_threads; ++i) {
        m_workers.emplace_back([this] {
            // Named, so a stuck call shows up under its pool's name in a debugger (15 chars max).
            pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
            m_pool.attach();
        });
    }
}

BlockingPool::~BlockingPool() {
    m_pool.stop();
    for (auto& worker : m_workers) {
        worker.join();
    }
}

} // namespace quarry::async
