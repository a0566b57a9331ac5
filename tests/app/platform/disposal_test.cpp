#include "app/platform/disposal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quarry {
namespace {

// Says on which thread, and in which order, it was destroyed.
class Witness {
public:
    struct Log {
        std::mutex mutex;
        std::vector<int> order;
        std::vector<std::thread::id> threads;
    };
    Witness(std::shared_ptr<Log> log, int number) : m_log(std::move(log)), m_number(number) {}
    Witness(Witness&& other) noexcept : m_log(std::move(other.m_log)), m_number(other.m_number) {}
    Witness(const Witness&) = delete;
    ~Witness() {
        if (m_log) {
            const std::lock_guard lock(m_log->mutex);
            m_log->order.push_back(m_number);
            m_log->threads.push_back(std::this_thread::get_id());
        }
    }

private:
    std::shared_ptr<Log> m_log;
    int m_number;
};

// What is handed over is freed off the caller's thread, in the order handed over, and all of
// it by the time the disposal is destroyed.
TEST(Disposal, FreesOnAWorkerInOrderAndWaitsForAllAtTheEnd) {
    const auto log = std::make_shared<Witness::Log>();
    {
        Disposal dispose;
        for (int i = 0; i < 20; ++i) {
            dispose.handOver(Witness(log, i));
        }
    }
    const std::lock_guard lock(log->mutex);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(log->order, expected);
    for (const auto& thread : log->threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

// The caller's last reference is gone once handed over: what someone else still holds lives on.
TEST(Disposal, WhatIsStillSharedOutlivesItsHandover) {
    const auto log = std::make_shared<Witness::Log>();
    auto kept = std::make_shared<const Witness>(log, 7);
    {
        Disposal dispose;
        dispose(kept);
        dispose(nullptr); // nothing to free
    }
    {
        const std::lock_guard lock(log->mutex);
        EXPECT_TRUE(log->order.empty());
    }
    kept.reset();
    const std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->order, std::vector<int>{7});
}

} // namespace
} // namespace quarry
