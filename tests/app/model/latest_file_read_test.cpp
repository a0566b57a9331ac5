#include "app/model/latest_file_read.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace quarry {
namespace {

using Landing = LatestFileRead::Landing;

// Only the latest read lands. An older one, a cancelled one and one still running when the
// reader goes are asked to stop, so a read that honours its token ends at once however large
// its file, and what it found never lands.
TEST(LatestFileRead, OnlyTheLatestReadLandsAndEveryOtherIsStopped) {
    std::atomic<int> stopped = 0;
    // Runs until told to stop, as the decoding of a huge file would.
    const auto endless = [&stopped](std::stop_token stop) -> Landing {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++stopped;
        return [] { ADD_FAILURE() << "a stopped read landed"; };
    };
    const auto waitFor = [](auto done) {
        QDeadlineTimer deadline(std::chrono::seconds(10));
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };

    std::vector<std::string> landed;
    {
        LatestFileRead reader;
        reader.start("a.quarrydoc", endless);
        reader.start("b.quarrydoc", [&landed](std::stop_token) -> Landing {
            return [&landed] { landed.push_back("b"); };
        });
        EXPECT_EQ(reader.file(), "b.quarrydoc");
        waitFor([&] { return !reader.file() && stopped == 1; });
        EXPECT_EQ(landed, std::vector<std::string>{"b"});
        EXPECT_EQ(stopped, 1);

        reader.start("c.quarrydoc", endless);
        reader.cancel();
        EXPECT_FALSE(reader.file());
        waitFor([&] { return stopped == 2; });
        EXPECT_EQ(stopped, 2);

        reader.start("d.quarrydoc", endless);
    }
    EXPECT_EQ(stopped, 3) << "the reader's end stops and joins its worker";
    QCoreApplication::processEvents();
    EXPECT_EQ(landed.size(), 1u);
}

} // namespace
} // namespace quarry
