#include "app/model/hosts/frozen_host_list.h"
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

using Change = std::function<void(ScanController&)>;

void refreshAt(ScanController& c, const std::vector<std::size_t>& positions) {
    for (const std::size_t position : positions) {
        c.refreshHost(c.hosts().all()[position].id);
    }
}

void removeAt(ScanController& c, const std::vector<std::size_t>& positions) {
    std::set<Uuid> ids;
    for (const std::size_t position : positions) {
        ids.insert(c.hosts().all()[position].id);
    }
    c.deleteHosts(ids);
}

// Whatever happens to the list while the copy is made, in hosts copied already or still to copy,
// one change after another with the copy going on between them, the copy is the list as it was
// when frozen.
TEST(FrozenHostList, IsTheListAsItWasWhenFrozen) {
    // Enough hosts that the copy takes more of the window's turns than there are changes.
    constexpr std::uint32_t kHosts = 300'000;
    const auto middle = kHosts / 2;
    const Change changeEnds = [](ScanController& c) {
        const auto size = c.hosts().all().size();
        refreshAt(c, {0, 1, size / 2, size / 2 + 1, size - 1});
    };
    const Change removeSome = [](ScanController& c) {
        const auto size = c.hosts().all().size();
        removeAt(c, {0, 2, size / 2, size / 2 + 2, size / 2 + 3, size - 2, size - 1});
    };
    const Change replace = [](ScanController& c) { c.applySnapshot(scanOf(1000, 7)); };
    struct Case {
        const char* name;
        std::vector<Change> changes;
    };
    const std::vector<Case> cases = {
        {"hosts change", {changeEnds, changeEnds}},
        {"hosts are removed", {removeSome, removeSome}},
        {"hosts are removed, then changed, then removed",
         {removeSome,
          [&](ScanController& c) {
              changeEnds(c);
              refreshAt(c, {middle - 20, middle - 19, middle + 5});
          },
          removeSome}},
        {"the list is replaced", {replace}},
        {"hosts are changed and removed, then the list is replaced",
         {changeEnds, removeSome, replace}},
    };
    testing::ScriptedHostOperations operations;
    ScanController controller(ScanController::Operations{}, operations.operations());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.applySnapshot(scanOf(kHosts));
        const std::vector<Host> frozen = controller.hosts().all();
        std::optional<FrozenHosts> handed;
        FrozenHostList copy(controller.hosts(),
                            [&](FrozenHosts hosts) { handed = std::move(hosts); });
        for (const auto& change : c.changes) {
            QCoreApplication::processEvents();
            ASSERT_FALSE(handed) << "copied before the change: too few hosts for this test";
            change(controller);
        }
        QDeadlineTimer deadline(std::chrono::seconds(60));
        while (!handed && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_TRUE(handed) << "the copy was never handed over";
        const std::vector<Host> copied = std::move(*handed).take();
        ASSERT_EQ(copied.size(), frozen.size());
        EXPECT_TRUE(copied == frozen);
    }
}

} // namespace
} // namespace quarry
