#pragma once

#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/updater/kettle_updater.h"
#include "core/model/memory_preferences_store.h"

#include "fake_bonjour_network.h"
#include "fake_desktop.h"
#include "fake_timers.h"
#include "scripted_scan.h"
#include "support/language_guard.h"
#include "support/posted_events.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quarry::testing {

// An application model with services off, on an in-memory store, over a controller whose
// runs the test scripts, with a fake desktop and timers that move only when told. A fixture built
// on this one scripts other seams through the make…/adjustParts hooks, read when the model is
// first asked for.
class AppModelTest : public ::testing::Test {
protected:
    // Runs what the controller (and any widget) has posted to itself, and what that posts in
    // turn, until a turn finds nothing posted.
    static void settle() { testing::settle(); }

    AppModel& model() {
        if (!m_model) {
            AppModel::Parts parts;
            parts.scan = std::make_unique<ScanController>(makeScanOperations(),
                                                          makeHostOperations(), clock, timers);
            if (servicesOn) {
                parts.mdns =
                    std::make_unique<MDNSDiscovery>(bonjour.factory(), bonjour.interfaceList());
                parts.environment.insert_or_assign(std::string(KettleUpdater::noCheckVariable),
                                                   std::string("1"));
            } else {
                parts.mdns = std::make_unique<MDNSDiscovery>(
                    [this]() -> std::unique_ptr<BonjourBackend> {
                        ++bonjourBackendsMade;
                        return nullptr;
                    },
                    [] { return std::vector<MDNSDiscovery::InterfaceAddress>{}; });
            }
            parts.ping = [](const std::string&, std::function<void(std::optional<double>)>) {};
            parts.desktop = desktop.services();
            parts.clock = clock;
            parts.timers = timers;
            adjustParts(parts);
            m_model = std::make_unique<AppModel>(store, servicesOn, std::move(parts));
        }
        return *m_model;
    }
    ScanController& controller() { return model().scan(); }
    // The next model() is a new one, read from `store` (as at the next launch).
    void resetModel() { m_model.reset(); }

    // The engine's scans, as the test scripts them.
    virtual ScanController::Operations makeScanOperations() {
        ScanController::Operations operations;
        operations.scan = scan.operation();
        return operations;
    }
    // A default subnet and Wake-on-LAN sends that are counted and succeed.
    virtual HostOperations makeHostOperations() {
        HostOperations operations;
        operations.defaultSubnet = [this]() -> std::optional<std::string> {
            ++defaultSubnetReads;
            return "192.168.50.0/24";
        };
        operations.wakeAll = [this](std::vector<std::string> macs, HostOperations::WakeDone done) {
            wakeCalls.push_back(macs);
            done({static_cast<int>(macs.size()), 0});
        };
        return operations;
    }
    // Replaces what the fixture scripts otherwise (Bonjour, ping, update fetcher...).
    virtual void adjustParts(AppModel::Parts&) {}

    // Lets a saved scan, a baseline or a target list being read, or a scan being saved, arrive:
    // shown or saved, or refused with an alert.
    void waitForOpen() {
        QDeadlineTimer deadline(std::chrono::seconds(30));
        while ((model().documents().openingFile() || model().documents().importingFile() ||
                model().documents().baseline().comparingFile() ||
                model().documents().saver().savingFile() ||
                model().documents().exporter().isExporting()) &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        settle();
    }
    // Waits, without running the event loop, until the file readers' workers have ended: a
    // stopped read is gone for good, and the outcome of one that finished waits in the queue.
    void waitForReaders() {
        QDeadlineTimer deadline(std::chrono::seconds(30));
        while (!model().documents().fileReadersIdle() && !deadline.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(model().documents().fileReadersIdle());
    }
    void openAndWait(const std::filesystem::path& file) {
        model().documents().open(file);
        waitForOpen();
    }

    void startRun(const std::string& range = "10.0.0.1-10.0.0.20") {
        controller().settings().setRangeInput(range);
        controller().start();
        settle();
    }
    void feed(const std::vector<ScanEvent>& events) {
        scan.push(events);
        settle();
    }
    void endRun() {
        scan.finish();
        settle();
    }

    static Host aliveHost(const std::string& ip) {
        Host host;
        host.ip = ip;
        host.status = Host::Status::alive;
        return host;
    }

    LanguageGuard english{AppLanguage::en};
    std::shared_ptr<PreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>(clock);
    ScriptedScan scan;
    FakeDesktop desktop;
    // Background services on, with the Bonjour browser on a scripted network and no update check.
    bool servicesOn = false;
    FakeBonjourNetwork bonjour;
    int bonjourBackendsMade = 0;
    int defaultSubnetReads = 0;
    std::vector<std::vector<std::string>> wakeCalls;

private:
    std::unique_ptr<AppModel> m_model;
};

} // namespace quarry::testing
