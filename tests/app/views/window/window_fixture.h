#pragma once

#include "app/views/display_refresh.h"
#include "app/views/window/content_view.h"
#include "app/views/window/list_area.h"
#include "app/views/window/main_window.h"
#include "app/views/window/menu_commands.h"
#include "support/app_model_fixture.h"

#include <QAction>
#include <QApplication>

#include <memory>

namespace quarry::testing {

// The main window over the application model's test fixture (services off, in-memory store,
// scripted scans, fake desktop).
class WindowTest : public AppModelTest {
public:
    using Command = MenuCommands::Command;
    // Public, so that tables of cases can drive a scene of their own.
    using AppModelTest::aliveHost;
    using AppModelTest::controller;
    using AppModelTest::desktop;
    using AppModelTest::endRun;
    using AppModelTest::feed;
    using AppModelTest::model;
    using AppModelTest::scan;
    using AppModelTest::startRun;
    using AppModelTest::store;
    using AppModelTest::wakeCalls;

    MainWindow& window() {
        if (!m_window) {
            m_window = std::make_unique<MainWindow>(model());
        }
        return *m_window;
    }
    QAction& command(Command which) { return window().commands().action(which); }
    ListArea& listArea() { return window().content().listArea(); }
    // Whether the welcome view stands in for the list once the next frame is drawn.
    bool welcomeShown() {
        DisplayRefresh::flushAll();
        return listArea().showsWelcome();
    }

    // Shows the window at the smallest size it allows.
    void showAtMinimumSize() {
        window().show();
        processEvents();
        window().resize(window().minimumSizeHint().expandedTo(window().minimumSize()));
        processEvents();
    }

    // Lets queued calls, zero-length timers and the refreshes waiting for the next frame run.
    static void processEvents() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            settle();
            DisplayRefresh::flushAll();
        }
    }

    // A finished run of three answering hosts, 10.0.0.1 and 10.0.0.3 with a MAC address and
    // 10.0.0.2 without; their ids in list order.
    std::vector<Uuid> threeHosts() {
        startRun("10.0.0.1-10.0.0.3");
        auto host = [](const std::string& ip, bool withMac) {
            auto h = aliveHost(ip);
            if (withMac) {
                h.mac = "AA:BB:CC:00:00:0" + ip.substr(ip.size() - 1);
            }
            return h;
        };
        feed({HostEvent{host("10.0.0.1", true)}, HostEvent{host("10.0.0.2", false)},
              HostEvent{host("10.0.0.3", true)}});
        endRun();
        DisplayRefresh::flushAll(); // the list takes the welcome view's place at the next frame
        std::vector<Uuid> ids;
        for (const auto& h : controller().hosts().all()) {
            ids.push_back(h.id);
        }
        return ids;
    }

    void TearDown() override { m_window.reset(); }

private:
    std::unique_ptr<MainWindow> m_window;
};

// A window of its own for one case of a table.
class WindowScene final : public WindowTest {
public:
    ~WindowScene() override { TearDown(); }

private:
    void TestBody() override {}
};

} // namespace quarry::testing
