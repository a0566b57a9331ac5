#pragma once

#include "app/bonjour/bonjour_backend.h"
#include "app/bonjour/mdns_discovery.h"
#include "app/updater/data_fetcher.h"
#include "app/views/display_refresh.h"
#include "core/model/memory_preferences_store.h"
#include "core/model/persisted_store.h"
#include "scripted_port_pass.h"
#include "support/app_model_fixture.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace quarry::testing {

// Browsing that never touches the network: start and stop only.
class InertBonjourBackend : public BonjourBackend {
public:
    void start(const std::vector<std::string>&, Callbacks) override {}
    void stop() override {}
    ResolveId resolve(const BrowseResult&, const std::string&,
                      std::function<void(std::optional<ResolvedEndpoint>)>) override {
        return 0;
    }
    void cancelResolve(ResolveId) override {}
};

// Keeps every request unanswered: a check started from a sheet stays in its checking state.
class HeldFetcher : public DataFetcher {
public:
    void fetch(FetchRequest request, std::shared_ptr<std::atomic<bool>>, Completion) override {
        requests.push_back(std::move(request));
    }
    std::vector<FetchRequest> requests;
};

// The application model of AppModelTest, with inert Bonjour, no default subnet and an updater
// whose fetches never answer; labels and favourites in a store of the test's own.
class SheetTest : public AppModelTest {
protected:
    ~SheetTest() override { resetModel(); }

    // Widgets' posted events, zero-length timers and the refreshes waiting for the next frame
    // too.
    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        DisplayRefresh::flushAll();
    }

    HostOperations makeHostOperations() override { return {}; }
    // Port scans started from a sheet reach no network: their probes wait for answers.
    ScanController::Operations makeScanOperations() override {
        auto operations = AppModelTest::makeScanOperations();
        operations.probePorts = portPass.probePorts();
        operations.readBanners = portPass.readBanners();
        return operations;
    }
    void adjustParts(AppModel::Parts& parts) override {
        parts.mdns = std::make_unique<MDNSDiscovery>(
            [] { return std::make_unique<InertBonjourBackend>(); },
            [] { return std::vector<MDNSDiscovery::InterfaceAddress>{}; });
        parts.updateFetcher = fetcher;
    }

    // Two alive hosts (one a NAS with two open ports) and a silent one.
    void twoHostsAndOneSilent() {
        controller().settings().setRangeInput("10.0.0.1-10.0.0.3");
        controller().start();
        settle();
        Host silent = aliveHost("10.0.0.3");
        silent.status = Host::Status::dead;
        Host nas = aliveHost("10.0.0.2");
        nas.hostname = "nas";
        nas.openPorts = {22, 445};
        scan.push({HostEvent{aliveHost("10.0.0.1")}, HostEvent{nas}, HostEvent{silent},
                   ProgressEvent{3, 3}, DoneEvent{}});
        settle();
        scan.finish();
        settle();
    }

    // Shows a sheet's content as the window would, and lays it out.
    static void show(QWidget& widget) {
        widget.show();
        settle();
    }

    std::shared_ptr<HeldFetcher> fetcher = std::make_shared<HeldFetcher>();
    ScriptedPortPass portPass;
};

} // namespace quarry::testing
