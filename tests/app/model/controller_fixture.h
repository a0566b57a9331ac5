#pragma once

#include "app/model/host_fixtures.h"
#include "app/model/run/scan_controller.h"
#include "core/model/memory_preferences_store.h"
#include "fake_timers.h"
#include "scripted_scan.h"
#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry::test {

// A controller fed by a scripted run or a reopened scan, on the test's own preferences: labels
// and favourites are read when a controller is made and written after each change.
class ControllerFixture : public ::testing::Test {
protected:
    ScanController& controller() {
        if (!m_controller) {
            m_controller = makeController();
        }
        return *m_controller;
    }
    // On the test's store unless given another.
    std::unique_ptr<ScanController>
    makeController(std::shared_ptr<PreferencesStore> preferences = nullptr) {
        ScanController::Operations operations;
        operations.scan = scan.operation();
        HostOperations hostOperations;
        hostOperations.defaultSubnet = [this] { return defaultSubnet; };
        auto made = std::make_unique<ScanController>(operations, hostOperations, clock, timers);
        made->usePreferences(preferences ? std::move(preferences) : store);
        return made;
    }
    // Shows `hosts` as a reopened scan: the quickest way to a given list.
    ScanController& showing(const std::vector<Host>& hosts) {
        controller().applySnapshot(documentOf(hosts));
        return controller();
    }

    LanguageGuard english{AppLanguage::en};
    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
    std::shared_ptr<testing::FakeTimers> timers = std::make_shared<testing::FakeTimers>(clock);
    testing::ScriptedScan scan;
    std::optional<std::string> defaultSubnet = "192.168.1.0/24";

private:
    std::unique_ptr<ScanController> m_controller;
};

} // namespace quarry::test
