// The device table over a scan of the lab's subnet run by the real engine: every peer that
// answers shows as a row, in address order, while the window's widgets run offscreen.
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_table_model.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "lab/lab_env.h"
#include "support/view_snapshot.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quarry {
namespace {

TEST(DeviceTableLab, AScanOfTheLabShowsItsDevices) {
    QUARRY_REQUIRE_LAB();
    AppModel model(std::make_shared<MemoryPreferencesStore>(), false, AppModel::headlessParts());
    DeviceList list(model);
    list.resize(1000, 480);
    list.show();

    model.scan().settings().setRangeInput("10.77.1.1-10.77.1.19");
    model.scan().start();
    QElapsedTimer clock;
    clock.start();
    bool sawRowsWhileScanning = false;
    while (model.scan().progress().state().isScanning() && clock.elapsed() < 60'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        sawRowsWhileScanning |=
            list.tableModel().rowCount() > 0 && model.scan().progress().state().isScanning();
    }
    ASSERT_EQ(model.scan().progress().state().kind, RunProgress::State::Kind::done);
    list.tableModel().sync();
    QApplication::processEvents();

    std::vector<std::string> shown;
    for (int row = 0; row < list.tableModel().rowCount(); ++row) {
        shown.push_back(list.tableModel().host(row).ip);
    }
    for (const auto& peer : lab::localPingablePeers()) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), peer.address), shown.end()) << peer.address;
    }
    // Answers ARP only: listed from the neighbour table.
    EXPECT_NE(std::find(shown.begin(), shown.end(), lab::kQuiet), shown.end());
    // Dead addresses are hidden by default.
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "10.77.1.19"), shown.end());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        return IPv4::uint32(a).value_or(0) < IPv4::uint32(b).value_or(0);
    }));
    EXPECT_TRUE(sawRowsWhileScanning);
    EXPECT_FALSE(list.showsEmptyView());
    saveViewSnapshot(list, QStringLiteral("device_table_lab"));
}

} // namespace
} // namespace quarry
