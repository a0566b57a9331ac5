#pragma once

#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/device_table/device_table_model.h"
#include "support/app_model_fixture.h"
#include "support/pending_timers.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace quarry::testing {

// A device list over an application model whose scans the test scripts (AppModelTest), at a
// fixed size on the offscreen platform.
class DeviceTableTest : public AppModelTest {
protected:
    DeviceList& list(int width = 1000, int height = 360) {
        if (!m_list) {
            m_list = std::make_unique<DeviceList>(model());
            m_list->resize(width, height);
            m_list->show();
            QApplication::processEvents();
        }
        return *m_list;
    }
    DeviceListView& view() { return list().listView(); }
    DeviceTableModel& rows() { return list().tableModel(); }

    // A run that reports these hosts, then ends; the table is brought up to date.
    void scanHosts(const std::vector<Host>& hosts) {
        startRun();
        std::vector<ScanEvent> events;
        for (const Host& host : hosts) {
            events.emplace_back(std::in_place_type<HostEvent>, host);
        }
        feed(events);
        endRun();
        settleRows();
    }

    // The table takes in what the run sent (it may wait for its next pass otherwise).
    void settleRows() {
        QApplication::processEvents();
        if (m_list) {
            rows().sync();
        }
    }

    // The list does what it put off (its layout, a fetch) and paints it, however slow the
    // machine, so that a test that watches what comes next is not misled by it.
    void settleList() {
        QApplication::processEvents();
        EXPECT_TRUE(waitForPendingTimers(view()));
        QApplication::processEvents();
    }

    // The shown addresses, in display order.
    std::vector<std::string> shownIPs() {
        std::vector<std::string> ips;
        for (int row = 0; row < rows().rowCount(); ++row) {
            ips.push_back(rows().host(row).ip);
        }
        return ips;
    }

    // The centre of a row in the list's viewport.
    QPoint rowCentre(int row) { return view().visualRect(rows().index(row, 0)).center(); }

    std::set<std::string> selectedIPs() {
        std::set<std::string> ips;
        for (const Host& host : controller().hosts().selected()) {
            ips.insert(host.ip);
        }
        return ips;
    }

    void TearDown() override { m_list.reset(); }

private:
    std::unique_ptr<DeviceList> m_list;
};

} // namespace quarry::testing
