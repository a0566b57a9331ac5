#include "app/model/files/latest_file_work.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The threads that gave freed pages back to the system, as the C library's call is made.
std::mutex trimmersMutex;
std::vector<std::thread::id> trimmers;

} // namespace

// Stands in front of the C library's own, which it calls.
extern "C" int malloc_trim(std::size_t pad) {
    {
        const std::lock_guard lock(trimmersMutex);
        trimmers.push_back(std::this_thread::get_id());
    }
    static const auto real =
        reinterpret_cast<int (*)(std::size_t)>(dlsym(RTLD_NEXT, "malloc_trim"));
    return real ? real(pad) : 0;
}

namespace quarry {
namespace {

std::vector<std::thread::id> takeTrimmers() {
    const std::lock_guard lock(trimmersMutex);
    return std::exchange(trimmers, {});
}

using Landing = LatestFileWork::Landing;

// Only the latest job lands. An older one, a cancelled one and one still running when its
// owner goes are asked to stop, so a job that honours its token ends at once however large
// its file, and what it made never lands.
TEST(LatestFileWork, OnlyTheLatestJobLandsAndEveryOtherIsStopped) {
    std::atomic<int> started = 0;
    std::atomic<int> stopped = 0;
    // Runs until told to stop, as the decoding of a huge file would.
    const auto endless = [&started, &stopped](std::stop_token stop) -> Landing {
        ++started;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++stopped;
        return [] { ADD_FAILURE() << "a stopped job landed"; };
    };
    const auto waitFor = [](auto done) {
        QDeadlineTimer deadline(std::chrono::seconds(10));
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };

    std::vector<std::string> landed;
    {
        LatestFileWork reader;
        reader.start("a.quarrydoc", endless);
        waitFor([&] { return started == 1; });
        reader.start("b.quarrydoc", [&landed](std::stop_token) -> Landing {
            return [&landed] { landed.push_back("b"); };
        });
        EXPECT_EQ(reader.file(), "b.quarrydoc");
        waitFor([&] { return !reader.file() && stopped == 1; });
        EXPECT_EQ(landed, std::vector<std::string>{"b"});
        EXPECT_EQ(stopped, 1);

        reader.start("c.quarrydoc", endless);
        waitFor([&] { return started == 2; });
        reader.cancel();
        EXPECT_FALSE(reader.file());
        waitFor([&] { return stopped == 2; });
        EXPECT_EQ(stopped, 2);

        reader.start("d.quarrydoc", endless);
        waitFor([&] { return started == 3; });
    }
    EXPECT_EQ(stopped, 3) << "the reader's end stops and joins its worker";
    QCoreApplication::processEvents();
    EXPECT_EQ(landed.size(), 1u);
}

// Memory that jobs take, counted while it is held.
class Buffers {
public:
    std::shared_ptr<int> take() {
        ++m_live;
        return {new int(0), [this](int* buffer) {
                    delete buffer;
                    --m_live;
                }};
    }
    int live() const { return m_live; }

private:
    std::atomic<int> m_live = 0;
};

// One job holds memory at a time: a job that a newer one overtakes, while it works or once its
// outcome waits to land, and before or after a cancel, has ended and freed what it made before
// the newer job's work begins. Nothing is timed: the events of the two jobs are ordered.
TEST(LatestFileWork, AnOvertakenJobFreesWhatItMadeBeforeTheNextOneBegins) {
    struct Case {
        const char* name;
        bool outcomeWaiting;
        bool cancelled;
    };
    const Case cases[] = {
        {"overtaken while reading", false, false},
        {"overtaken with its outcome waiting to land", true, false},
        {"cancelled while reading", false, true},
        {"cancelled with its outcome waiting to land", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Buffers buffers;
        std::latch holding(1);
        std::atomic<int> liveAtSecondStart = -1;
        std::vector<std::string> landed;
        LatestFileWork reader;
        reader.start("first.quarrydoc", [&](std::stop_token stop) -> Landing {
            auto buffer = buffers.take();
            holding.count_down();
            // A decoder looks at its token now and then, not at once.
            while (!c.outcomeWaiting && !stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return [buffer, &landed] { landed.push_back("first"); };
        });
        holding.wait();
        QDeadlineTimer deadline(std::chrono::seconds(10));
        while (c.outcomeWaiting && !reader.idle() && !deadline.hasExpired()) {
            std::this_thread::yield();
        }
        if (c.cancelled) {
            reader.cancel();
        }
        reader.start("second.quarrydoc", [&](std::stop_token) -> Landing {
            liveAtSecondStart = buffers.live();
            auto buffer = buffers.take();
            return [buffer, &landed] { landed.push_back("second"); };
        });
        // The second job begins without the window's thread: nothing of the first may wait
        // on the event queue to be freed.
        deadline = QDeadlineTimer(std::chrono::seconds(10));
        while (liveAtSecondStart < 0 && !deadline.hasExpired()) {
            std::this_thread::yield();
        }
        while (reader.file() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_EQ(liveAtSecondStart, 0) << "the first job still held its memory";
        EXPECT_EQ(landed, std::vector<std::string>{"second"});
        EXPECT_EQ(buffers.live(), 0) << "a landed outcome is freed once it has landed";
    }
}

// Giving freed pages back walks the whole heap: hundreds of milliseconds after a list of a
// million hosts was freed. A landing has it done on a worker, never on the window's thread.
TEST(LatestFileWork, ALandingGivesFreedPagesBackOffTheWindowsThread) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator replaces the C library's";
#endif
    const auto window = std::this_thread::get_id();
    bool landed = false;
    LatestFileWork reader;
    reader.start("scan.quarrydoc",
                 [&landed](std::stop_token) -> Landing { return [&landed] { landed = true; }; });
    QDeadlineTimer deadline(std::chrono::seconds(10));
    takeTrimmers();
    while (!landed && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(landed);
    // The giving back happens still, on a worker.
    std::vector<std::thread::id> seen;
    while (seen.empty() && !deadline.hasExpired()) {
        seen = takeTrimmers();
        std::this_thread::yield();
    }
    EXPECT_FALSE(seen.empty()) << "the freed pages were never given back";
    for (const auto& trimmer : seen) {
        EXPECT_NE(trimmer, window) << "the window's thread gave the freed pages back";
    }
}

} // namespace
} // namespace quarry
