#include "app/views/offscreen/headless_modes.h"

#include "app/bonjour/mdns_discovery.h"
#include "app/headless/self_test.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/updater/kettle_updater.h"
#include "app/views/appearance.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/offscreen/offscreen_snapshot.h"
#include "core/io/text_sink.h"
#include "core/model/memory_preferences_store.h"

#include <QApplication>

#include <clocale>
#include <memory>
#include <unistd.h>

namespace quarry {
namespace {

// The platform is chosen before the QApplication reads it.
int& offscreenArguments(int& argc) {
    useOffscreenRendering();
    return argc;
}

struct HeadlessApplication {
    HeadlessApplication(int& argc, char** argv) : application(offscreenArguments(argc), argv) {
        // Qt set LC_NUMERIC from the environment; numbers must not follow it.
        std::setlocale(LC_NUMERIC, "C");
        applyAppearance(application);
    }
    QApplication application;
};

// Every preference in memory with its defaults: the user's file is neither read nor written.
std::shared_ptr<PreferencesStore> isolatePreferences() {
    return std::make_shared<MemoryPreferencesStore>();
}

} // namespace

int runSelfTestMode(int& argc, char** argv) {
    HeadlessApplication headless(argc, argv);
    auto environment = SelfTest::Environment::standard();
    environment.store = isolatePreferences();
    environment.renderWindow = [](AppModel& model, int width, int height) {
        return OffscreenSnapshot::renderWindow(model, QSize(width, height));
    };
    const auto failure = SelfTest::run(environment);
    FdSink out(STDOUT_FILENO);
    FdSink err(STDERR_FILENO);
    if (failure) {
        (void)err.write("SELF-TEST FAILED: " + failure->description + "\n");
        return 1;
    }
    (void)out.write("SELF-TEST PASSED\n");
    return 0;
}

int runSnapshotMode(int& argc, char** argv, const std::string& outputPath,
                    const std::string& view) {
    HeadlessApplication headless(argc, argv);
    auto store = isolatePreferences();
    AppModel model(store, /*startServices=*/false, AppModel::headlessParts());
    FdSink out(STDOUT_FILENO);
    FdSink err(STDERR_FILENO);
    return OffscreenSnapshot::run(model, outputPath, OffscreenSnapshot::viewNamed(view), out, err);
}

} // namespace quarry
