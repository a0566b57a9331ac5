#include "app/views/display_refresh.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quarry {
namespace {

TEST(DisplayRefresh, RequestsOfOneFrameRunEachRefreshOnceTogether) {
    QObject owner;
    int statusRuns = 0;
    int progressRuns = 0;
    auto* status = new DisplayRefresh(&owner, [&] { ++statusRuns; });
    auto* progress = new DisplayRefresh(&owner, [&] { ++progressRuns; });
    DisplayRefresh::flushAll();
    for (int event = 0; event < 1000; ++event) {
        status->request();
        progress->request();
    }
    EXPECT_EQ(statusRuns, 0) << "not inside the events' own turn";
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusRuns > 0; }, 1000));
    EXPECT_EQ(statusRuns, 1);
    EXPECT_EQ(progressRuns, 1) << "in the same frame";

    // Right after a frame, the next one waits its turn; a flush does not.
    status->request();
    DisplayRefresh::flushAll();
    EXPECT_EQ(statusRuns, 2);
    EXPECT_FALSE(status->isPending());
}

TEST(DisplayRefresh, ARefreshGoneBeforeItsFrameIsSkipped) {
    QObject owner;
    int runs = 0;
    auto* kept = new DisplayRefresh(&owner, [&] { ++runs; });
    auto gone = std::make_unique<QObject>();
    // The first refresh of the frame takes the second one's owner with it, as a rebuilt view.
    auto* first = new DisplayRefresh(&owner, [&] { gone.reset(); });
    auto* second = new DisplayRefresh(gone.get(), [&] { ++runs; });
    first->request();
    second->request();
    kept->request();
    DisplayRefresh::flushAll();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace quarry
