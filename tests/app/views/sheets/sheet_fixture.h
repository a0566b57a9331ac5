#pragma once

#include "app/bonjour/bonjour_backend.h"
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/scan_controller.h"
#include "app/updater/data_fetcher.h"
#include "core/model/memory_preferences_store.h"
#include "core/model/persisted_store.h"

#include "fake_desktop.h"
#include "fake_timers.h"
#include "scripted_scan.h"
#include "support/language_guard.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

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

// An application model with services off, on an in-memory store, with a fake desktop, timers
// that move only when told, a scripted scan, inert Bonjour and an updater whose fetches never
// answer.
class SheetTest : public ::testing::Test {
protected:
    // Labels and favourites go to a store of the test's own, never the user's file.
    SheetTest() { PersistedStore::setDefaults(std::make_shared<MemoryPreferencesStore>()); }
    ~SheetTest() override {
        m_model.reset();
        PersistedStore::setDefaults(nullptr);
    }

    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    AppModel& model() {
        if (!m_model) {
            ScanController::Operations operations;
            operations.scan = scan.operation();
            AppModel::Parts parts;
            parts.scan =
                std::make_unique<ScanController>(operations, HostOperations{}, clock, timers);
            parts.mdns = std::make_unique<MDNSDiscovery>(
                [] { return std::make_unique<InertBonjourBackend>(); },
                [] { return std::vector<MDNSDiscovery::InterfaceAddress>{}; });
            parts.ping = [](const std::string&, std::function<void(std::optional<double>)>) {};
            parts.desktop = desktop.services();
            parts.clock = clock;
            parts.timers = timers;
            parts.updateFetcher = fetcher;
            m_model = std::make_unique<AppModel>(store, false, std::move(parts));
        }
        return *m_model;
    }
    ScanController& controller() { return model().scan(); }
    // The next model() is a new one, read from `store` (as at the next launch).
    void resetModel() { m_model.reset(); }

    // Two alive hosts (one a NAS with two open ports) and a silent one.
    void twoHostsAndOneSilent() {
        controller().setRangeInput("10.0.0.1-10.0.0.3");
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

    static Host aliveHost(const std::string& ip) {
        Host host;
        host.ip = ip;
        host.status = Host::Status::alive;
        return host;
    }

    // Shows a sheet's content as the window would, and lays it out.
    static void show(QWidget& widget) {
        widget.show();
        settle();
    }

    LanguageGuard english{AppLanguage::en};
    std::shared_ptr<PreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>(clock);
    std::shared_ptr<HeldFetcher> fetcher = std::make_shared<HeldFetcher>();
    ScriptedScan scan;
    FakeDesktop desktop;

private:
    std::unique_ptr<AppModel> m_model;
};

} // namespace quarry::testing
