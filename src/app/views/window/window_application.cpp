#include "app/views/window/window_application.h"

#include "app/bonjour/mdns_discovery.h"
#include "app/launch/launch_dispatch.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/quit_after_preferences.h"
#include "app/views/appearance.h"
#include "app/views/desktop/desktop_platform.h"
#include "app/views/window/main_window.h"
#include "app/views/window/qt_translations.h"
#include "core/model/preferences_store.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quarry {

namespace {

// At quit, how long the preferences may take to be written.
constexpr std::chrono::seconds kPreferencesFlushLimit{10};

std::filesystem::path homeFolder() {
    return QDir::homePath().toStdString();
}

std::filesystem::path workingFolder() {
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path("/") : folder;
}

} // namespace

int runWindowApplication(int& argc, char** argv, const std::vector<std::string>& arguments,
                         std::shared_ptr<PreferencesStore> preferences) {
    if (!LaunchDispatch::hasDisplay(Localization::processEnvironment())) {
        std::fprintf(stderr, "%s\n", LaunchDispatch::noDisplayMessage().c_str());
        return 1;
    }
    QApplication app(argc, argv);
    // Qt took LC_NUMERIC from the environment; numbers in files never follow it.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Quarrymap"));
    QApplication::setDesktopFileName(QStringLiteral("net.tallowfen.quarrymap"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("net.tallowfen.quarrymap")));
    applyAppearance(app);

    // A change of the preferences never holds the window: another program may hold their lock.
    const std::shared_ptr<PreferencesStore> store = preferences;
    if (store) {
        store->writeInBackground();
    }

    AppModel::Parts parts;
    parts.desktop = desktopPlatform();
    parts.arguments = arguments;
    parts.environment = Localization::processEnvironment();
    // Never released before the process ends: engine threads may still reach it.
    auto* model = new AppModel(std::move(preferences), true, std::move(parts));

    QtTranslations qtTexts(*model);

    QObject::connect(&app, &QCoreApplication::aboutToQuit, model, [model] {
        model->scan().stop();
        model->mdns().stop();
    });

    MainWindow window(*model);
    window.show();

    const std::vector<std::string> launchArguments(arguments.begin() + (arguments.empty() ? 0 : 1),
                                                   arguments.end());
    // Once the window is on screen, so an alert about the file has a window to sit on.
    QTimer::singleShot(0, model, [model, launchArguments] {
        if (const auto document =
                LaunchDispatch::documentToOpen(launchArguments, homeFolder(), workingFolder())) {
            model->documents().open(*document);
        }
    });
    const int status = app.exec();
    // Engine objects may still run threads: end without tearing anything down under them.
    // The window waited for the preferences' worker before it closed, unless the user quit
    // again rather than wait; this is for a quit that came another way.
    if (store && !model->quitAfterPreferences().leftUnwritten()) {
        store->flush(kPreferencesFlushLimit);
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace quarry
