#pragma once

#include "app/bonjour/mdns_discovery.h"
#include "app/views/inspector/inspector_view.h"
#include "support/app_model_fixture.h"

#include "scripted_host_operations.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarry::testing {

// Answers every Bonjour resolution at once with the endpoint the test gave for the instance.
class InstantBonjour {
public:
    struct Service {
        std::string type; // "_http._tcp"
        std::string instance;
        std::string ip;
        std::uint16_t port = 0;
    };

    MDNSDiscovery::BackendFactory factory();
    // Announces every service (the browser must have started).
    void announce(std::vector<Service> services);

private:
    class Backend;
    BonjourBackend::Callbacks m_callbacks;
    std::vector<Service> m_services;
};

// The inspector pane on the real widgets, over the application model of AppModelTest with
// scripted engine work (nothing leaves the process), Bonjour answered at once, a ping that only
// records what it was asked and labels in the test's store. The pane is shown, 300 px wide, in
// an active window.
class InspectorTest : public AppModelTest {
protected:
    InspectorTest();
    ~InspectorTest() override;

    // Runs what the controller, the monitor and the widgets have posted to themselves.
    static void settle();

    ScanController::Operations makeScanOperations() override;
    HostOperations makeHostOperations() override { return hostOperations.operations(); }
    void adjustParts(AppModel::Parts& parts) override;

    InspectorView& view();
    QWidget& window();
    // Moves the keyboard focus to another field of the window.
    void focusElsewhere();
    // Destroys the pane (the window stays).
    void destroyView();

    // Lists the hosts through a finished scan run (or one left running).
    void addHosts(const std::vector<Host>& hosts, bool keepRunning = false);
    void select(const std::set<Uuid>& ids);
    // The listed host with this address.
    Host listed(const std::string& ip);
    void selectOne(const std::string& ip) { select({listed(ip).id}); }
    std::optional<std::string> labelOf(const std::string& ip);

    // Found by ICMP.
    static Host aliveHost(const std::string& ip);
    // A printer with a MAC, names, ports and services.
    static Host richHost(const std::string& ip);

    InstantBonjour instantBonjour;
    // The addresses the monitor was asked to ping, in order. Pings take their answers from
    // pingAnswers, without pauses between them; once it is empty, a ping waits for ever.
    std::vector<std::string> pinged;
    std::deque<std::optional<double>> pingAnswers;
    // Refreshes and Wake-on-LAN sends wait here for answers that never come.
    ScriptedHostOperations hostOperations;

private:
    std::unique_ptr<QWidget> m_window;
    InspectorView* m_view = nullptr;
    QLineEdit* m_elsewhere = nullptr;
};

} // namespace quarry::testing
