#pragma once

#include <QObject>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/updater/data_fetcher.h"
#include "app/updater/release_info.h"
#include "app/updater/updater_error.h"
#include "app/updater/updater_state.h"
#include "core/model/localization.h"

namespace quarry {

class PreferencesStore;

// The self-updater: checks for a newer release (once a day at launch, or when asked) and
// installs one. Lives on the main thread; fetches run elsewhere and come back through queued
// calls that hold the updater weakly. Starting a check cancels the previous one, whose outcome
// is then dropped. Everything reaches the views through `state`.
class KettleUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool autoCheckOnLaunch READ autoCheckOnLaunch WRITE setAutoCheckOnLaunch NOTIFY
                   autoCheckOnLaunchChanged)

public:
    static constexpr std::string_view autoCheckKey = "net.tallowfen.quarrymap.autoCheckUpdates";
    static constexpr std::string_view lastCheckKey =
        "net.tallowfen.quarrymap.lastUpdateCheckTimestamp";
    static constexpr std::string_view updateURLKey = "net.tallowfen.quarrymap.updateURL";
    static constexpr std::string_view updateURLVariable = "KETTLE_UPDATE_URL";
    static constexpr std::string_view updateURLInfoKey = "KettleUpdateURL";
    // Set (to anything) in tests and headless runs: no launch-time check.
    static constexpr std::string_view noCheckVariable = "QUARRYMAP_NO_UPDATE_CHECK";
    static constexpr double checkInterval = 86400; // seconds between launch-time checks
    static constexpr std::chrono::milliseconds checkTimeout{15000};
    static constexpr std::size_t maxDocumentBytes = 4u << 20;

    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // What the updater reads of the process and the machine; replaced in tests.
    struct Platform {
        std::function<Environment()> environment;
        // The running bundle's information object (bundle.json), if any.
        std::function<std::optional<nlohmann::json>()> infoDictionary;
        // Scheme and host of the release feed's REST interface.
        std::string feedBaseURL = "https://api.github.com";
    };

    KettleUpdater(std::string repo, std::string bundleID, std::string currentVersion,
                  std::optional<std::int64_t> currentBuild,
                  std::shared_ptr<PreferencesStore> defaults,
                  std::shared_ptr<DataFetcher> dataFetcher = nullptr, Clock clock = {},
                  QObject* parent = nullptr);
    ~KettleUpdater() override;

    // The running build as a whole number, from AppVersion::current(); nothing otherwise.
    static std::optional<std::int64_t> defaultBuild();
    static Platform defaultPlatform();
    void setPlatform(Platform platform);

    const UpdaterState& state() const { return m_state; }
    bool autoCheckOnLaunch() const { return m_autoCheckOnLaunch; }
    // Stores the value under autoCheckKey, also when unchanged.
    void setAutoCheckOnLaunch(bool enabled);

    const std::string& repo() const { return m_repo; }
    const std::string& bundleID() const { return m_bundleID; }
    const std::string& currentVersion() const { return m_currentVersion; }
    const std::optional<std::int64_t>& currentBuild() const { return m_currentBuild; }

    // At most one silent check a day, never in tests or headless runs.
    void checkOnLaunchIfNeeded(std::chrono::system_clock::time_point now,
                               const Environment& environment,
                               const std::vector<std::string>& arguments);
    // Cancels any running check and starts a new one from the event loop.
    void checkForUpdates(bool silent);
    // One check from request to state; the outcome arrives later through the event loop.
    void performCheck(bool silent, const Environment& environment,
                      const std::optional<nlohmann::json>& infoDictionary);

    static bool isRunningHeadlessOrTests(const Environment& environment,
                                         const std::vector<std::string>& arguments);
    // The configured manifest address: the environment, then the preference, then the
    // information object; only https, http and file addresses count.
    static std::optional<QUrl> customUpdateURL(const Environment& environment,
                                               const PreferencesStore& defaults,
                                               const std::optional<nlohmann::json>& info);

signals:
    void stateChanged();
    void autoCheckOnLaunchChanged();

private:
    void setState(UpdaterState state);
    FetchRequest checkRequest(const std::optional<QUrl>& manifest) const;
    void finishCheck(std::uint64_t generation, bool silent, bool isManifest, FetchResult result);
    void failCheck(bool silent, const UpdaterError& error);
    double nowSeconds() const;

    std::string m_repo;
    std::string m_bundleID;
    std::string m_currentVersion;
    std::optional<std::int64_t> m_currentBuild;
    std::shared_ptr<PreferencesStore> m_defaults;
    std::shared_ptr<DataFetcher> m_dataFetcher;
    Clock m_clock;
    Platform m_platform;

    UpdaterState m_state;
    bool m_autoCheckOnLaunch = true;
    std::uint64_t m_checkGeneration = 0; // bumped by every check; older outcomes are dropped
    std::shared_ptr<std::atomic<bool>> m_checkCancelled;
};

} // namespace quarry
