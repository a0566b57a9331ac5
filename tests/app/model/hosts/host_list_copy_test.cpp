#include "app/model/hosts/host_list_copy.h"
#include "app/model/run/scan_controller.h"

#include "app/model/host_fixtures.h"
#include "scripted_host_operations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quarry {
namespace {

using test::scanOf;

struct ChangeWhileCopying {
    const char* name;
    std::function<void(ScanController&)> change;
};

// Whatever changes while the copy is made, in hosts copied already or still to copy, the copy
// is the list as it stands when the copy is done.
TEST(HostListCopy, IsTheListAsItStandsWhenDone) {
    // Enough hosts that the copy takes several of the window's turns.
    constexpr std::uint32_t kHosts = 200'000;
    const std::vector<ChangeWhileCopying> cases = {
        {"hosts change at both ends",
         [](ScanController& c) {
             c.refreshHost(c.hosts().all().front().id);
             c.refreshHost(c.hosts().all().back().id);
         }},
        {"hosts are removed at both ends and in the middle",
         [](ScanController& c) {
             const auto& all = c.hosts().all();
             c.deleteHosts({all[0].id, all[2].id, all[all.size() / 2].id, all.back().id});
         }},
        {"the list is replaced", [](ScanController& c) { c.applySnapshot(scanOf(1000, 7)); }},
    };
    testing::ScriptedHostOperations operations;
    ScanController controller(ScanController::Operations{}, operations.operations());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.applySnapshot(scanOf(kHosts));
        std::optional<std::vector<Host>> copied;
        HostListCopy copy(controller.hosts(), [&](std::vector<Host> hosts) { copied = hosts; });
        QCoreApplication::processEvents();
        c.change(controller);
        QDeadlineTimer deadline(std::chrono::seconds(60));
        while (!copied && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_TRUE(copied) << "the copy was never done";
        EXPECT_TRUE(*copied == controller.hosts().all());
    }
}

} // namespace
} // namespace quarry
