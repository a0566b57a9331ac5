#pragma once

#include <QObject>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/updater/archive_extractor.h"
#include "app/updater/bundle_swap.h"
#include "app/updater/data_fetcher.h"
#include "app/updater/relaunch_helper.h"
#include "app/updater/release_info.h"
#include "app/updater/release_reader.h"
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
    static constexpr std::chrono::milliseconds downloadTimeout{120000};
    static constexpr std::size_t maxArchiveBytes = release_reader::maxArchiveBytes;

    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // What the updater reads of the process and the machine; replaced in tests.
    struct Platform {
        std::function<Environment()> environment;
        // The running bundle's information object (bundle.json), if any.
        std::function<std::optional<nlohmann::json>()> infoDictionary;
        // Scheme and host of the release feed's REST interface.
        std::string feedBaseURL = "https://api.github.com";

        // The installed bundle an update replaces; nothing for a build tree or a system install.
        std::optional<std::filesystem::path> bundlePath;
        // The raw Ed25519 key releases must be signed with; a build without one installs nothing.
        std::optional<std::string> trustedPublicKey;
        // Where the update's temporary folder is made.
        std::filesystem::path temporaryRoot;
        // Removes the copies that installations stopped by force staged beside the bundle; the
        // start-up sweep calls it holding the installation lock.
        std::function<void(const std::filesystem::path& bundle)> removeStagedCopies;
        archive_extractor::Limits extractLimits;
        // Starts the relaunch helper (nothing, or why it could not start).
        std::function<std::optional<std::string>(const relaunch_helper::Request&)> spawnRelaunch;
        // The program the helper runs: the running executable.
        std::string helperProgram;
        std::string relaunchLog;
        // Asks the application to quit once the script runs.
        std::function<void()> terminate;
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

    // Outside tests and headless runs: removes, off the main thread, what installations
    // stopped by force left in the temporary folder (install_folder::removeLeftovers) and the
    // copies they staged beside the bundle (bundle_swap::removeLeftovers), unless an
    // installation runs.
    void removeInstallLeftoversOnLaunch(const Environment& environment,
                                        const std::vector<std::string>& arguments);

    static bool isRunningHeadlessOrTests(const Environment& environment,
                                         const std::vector<std::string>& arguments);
    // The configured manifest address: the environment, then the preference, then the
    // information object; only https, http and file addresses count.
    static std::optional<QUrl> customUpdateURL(const Environment& environment,
                                               const PreferencesStore& defaults,
                                               const std::optional<nlohmann::json>& info);

    // True when the running copy is a bundle that an update may replace, and the swap can
    // happen where it lies (bundle_swap::replaceBlocker); otherwise the update sheet only offers
    // the release page.
    bool canInstallInPlace() const;
    // Downloads, verifies and installs the release, then quits for the relaunch script. Ignored
    // while an installation runs. Waits first, however long it takes, for this copy's start-up
    // sweep, which holds the installation lock while it removes staged copies.
    void downloadAndInstall(const ReleaseInfo& release);

    // The team identifier of the build's trusted key, or nothing for a build without one.
    std::optional<std::string> teamIdentifier() const;

    // What a downloaded bundle must say of itself in its signed bundle.json: this application's
    // identifier, the version and build the release offered, and a version newer than the
    // running copy's. A plain-http manifest can lie about the version; the signed file cannot.
    struct Expected {
        std::string identifier;
        std::string version;
        std::optional<std::int64_t> build; // none: the release named none (a feed), any is taken
        std::string runningVersion;
        std::optional<std::int64_t> runningBuild;
    };

    // Expands the archive, finds the new bundle and checks that it can be put in place and
    // started, its signature and signer (the key must be the trusted key itself; the short team
    // identifier is only shown) and what it says of itself. Blocking.
    static Result<std::filesystem::path, UpdaterError>
    extractAndValidateApp(const std::filesystem::path& archive,
                          const std::filesystem::path& extractDir,
                          const std::optional<std::filesystem::path>& currentBundle,
                          const std::optional<std::string>& trustedPublicKey,
                          const Expected& expected, const archive_extractor::Limits& limits);

signals:
    void stateChanged();
    void autoCheckOnLaunchChanged();

private:
    void setState(UpdaterState state);
    FetchRequest checkRequest(const std::optional<QUrl>& manifest) const;
    void finishCheck(std::uint64_t generation, bool silent, bool isManifest, FetchResult result);
    void failCheck(bool silent, const UpdaterError& error);
    double nowSeconds() const;

    void performDownloadAndInstall(const ReleaseInfo& release);
    void finishSweep();
    void resumeAfterSweep();
    void lockAndDownload(const ReleaseInfo& release);
    void continueInstall(const ReleaseInfo& release, const std::filesystem::path& folder,
                         FetchResult result);
    void finishInstall(const std::filesystem::path& folder,
                       Result<std::filesystem::path, UpdaterError> validated);
    void failInstall(const std::filesystem::path& folder, const UpdaterError& error);
    Expected expectedBundle(const ReleaseInfo& release) const;
    std::vector<std::string> downloadSchemes() const;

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
    bool m_installing = false;
    // The running installation's temporary folder until the helper takes it over, and the lock
    // that keeps other copies from installing over the same bundle meanwhile.
    std::optional<std::filesystem::path> m_installFolder;
    std::optional<bundle_swap::Lock> m_installFolderLock; // see install_folder
    std::optional<bundle_swap::Lock> m_installLock;
    std::shared_ptr<std::atomic<bool>> m_downloadCancelled;
    std::thread m_validation; // the blocking archive checks of the running installation
    bool m_sweeping = false;  // the start-up sweep runs
    std::optional<ReleaseInfo> m_waitingForSweep;
    std::jthread m_leftoverRemoval;
};

} // namespace quarry
