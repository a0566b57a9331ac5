#include "core/discovery/scan_stream.h"

#include "core/discovery/found_set.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace quarry {
namespace {

std::size_t threadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++n;
    }
    return n;
}

TEST(ScanEventQueue, WakesOnlyWhenEventsLandInAnEmptyQueue) {
    ScanEventQueue queue;
    int wakeUps = 0;
    queue.setWakeUp([&] { ++wakeUps; });
    queue.push(ProgressEvent{0, 2});
    queue.push(ProgressEvent{1, 2});
    EXPECT_EQ(wakeUps, 1);
    EXPECT_EQ(queue.takeAvailable().size(), 2u);
    queue.push(DoneEvent{});
    EXPECT_EQ(wakeUps, 2);
    queue.finish();
    EXPECT_FALSE(queue.atEnd()) << "done is still unread";
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(*queue.pop()));
    EXPECT_TRUE(queue.atEnd());
    EXPECT_FALSE(queue.pop().has_value());
    EXPECT_FALSE(queue.push(DoneEvent{})) << "nothing after the end";
}

TEST(ScanEventQueue, TakesABoundedBatchOldestFirst) {
    ScanEventQueue queue;
    for (int i = 0; i < 3; ++i) {
        queue.push(ProgressEvent{i, 3});
    }
    auto first = queue.takeAvailable(2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(std::get<ProgressEvent>(first[1]).scanned, 1);
    auto rest = queue.takeAvailable(5);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(std::get<ProgressEvent>(rest[0]).scanned, 2);
}

TEST(ScanEventQueue, AWakeUpSetLateFiresForWaitingEvents) {
    ScanEventQueue queue;
    queue.push(ProgressEvent{0, 1});
    int wakeUps = 0;
    queue.setWakeUp([&] { ++wakeUps; });
    EXPECT_EQ(wakeUps, 1);
}

TEST(ScanEventQueue, KeepsTheOrderOfConcurrentProducers) {
    ScanEventQueue queue;
    constexpr int perThread = 10'000;
    std::vector<std::jthread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&queue, t] {
            for (int i = 0; i < perThread; ++i) {
                queue.push(ProgressEvent{i, t});
            }
        });
    }
    std::vector<int> last(4, -1);
    for (int received = 0; received < 4 * perThread; ++received) {
        auto event = std::get<ProgressEvent>(*queue.pop());
        ASSERT_EQ(event.scanned, last[event.total] + 1) << "producer " << event.total;
        last[event.total] = event.scanned;
    }
}

TEST(ScanStream, DroppingItStopsTheRunAndLeavesNoThread) {
    const std::size_t before = threadCount();
    std::atomic<bool> sawStop{false};
    {
        ScanStream stream([&](std::stop_token stop, ScanEventQueue& events) {
            events.push(PhaseEvent{ScanPhase::discovery});
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            sawStop = true;
            events.push(DoneEvent{}); // dropped: nobody listens any more
        });
        ASSERT_TRUE(stream.next().has_value());
    }
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(threadCount(), before);
}

TEST(ScanStream, CancelKeepsTheStreamReadableToDone) {
    ScanStream stream([](std::stop_token stop, ScanEventQueue& events) {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        events.push(DoneEvent{});
    });
    stream.cancel();
    auto last = stream.next();
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(*last));
    EXPECT_FALSE(stream.next().has_value());
    EXPECT_TRUE(stream.atEnd());
}

TEST(FoundSet, FirstFinderWinsEvenUnderRacingThreads) {
    FoundSet found;
    std::atomic<int> stored{0};
    {
        std::vector<std::jthread> finders;
        for (int t = 0; t < 4; ++t) {
            finders.emplace_back([&, t] {
                for (std::uint32_t a = 0; a < 1000; ++a) {
                    const auto result = DiscoverResult::connection(double(t));
                    if (found.insert(1000 - a, result)) {
                        ++stored;
                    }
                }
            });
        }
    }
    EXPECT_EQ(stored, 1000);
    EXPECT_EQ(found.size(), 1000u);
    const auto entries = found.snapshot();
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    EXPECT_FALSE(found.insert(5, DiscoverResult::neighbour()));
    EXPECT_TRUE(found.contains(1000));
    EXPECT_FALSE(found.contains(0));
}

} // namespace
} // namespace quarry
