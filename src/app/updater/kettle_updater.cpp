#include "app/updater/kettle_updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "app/updater/app_bundle.h"
#include "app/updater/app_version.h"
#include "app/updater/bundle_signature.h"
#include "app/updater/curl_data_fetcher.h"
#include "app/updater/install_folder.h"
#include "app/updater/release_reader.h"
#include "app/updater/tree_removal.h"
#include "core/io/atomic_file.h"
#include "core/model/preferences_store.h"
#include "core/text/unicode_text.h"

#ifndef QUARRYMAP_UPDATE_PUBLIC_KEY
#define QUARRYMAP_UPDATE_PUBLIC_KEY ""
#endif

namespace quarry {

namespace {

// A candidate manifest address, or nothing when it is unusable.
std::optional<QUrl> usableManifestURL(std::string_view candidate) {
    const auto trimmed = text::trimWhitespace(candidate);
    if (trimmed.empty() || trimmed.front() == '@') {
        return std::nullopt;
    }
    QUrl url(QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size())),
             QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != "https" && scheme != "http" && scheme != "file") {
        return std::nullopt;
    }
    return url;
}

std::optional<std::int64_t> wholeNumber(const std::optional<std::string>& text) {
    std::int64_t value = 0;
    if (!text) {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

// Whether the download has the size the release announced, when it announced one.
std::optional<UpdaterError> sizeError(const ReleaseInfo& release, std::size_t received) {
    if (!release.size || received == *release.size) {
        return std::nullopt;
    }
    return UpdaterError::sizeMismatch(*release.size, received);
}

} // namespace

KettleUpdater::KettleUpdater(std::string repo, std::string bundleID, std::string currentVersion,
                             std::optional<std::int64_t> currentBuild,
                             std::shared_ptr<PreferencesStore> defaults,
                             std::shared_ptr<DataFetcher> dataFetcher, Clock clock, QObject* parent)
    : QObject(parent), m_repo(std::move(repo)), m_bundleID(std::move(bundleID)),
      m_currentVersion(std::move(currentVersion)), m_currentBuild(currentBuild),
      m_defaults(std::move(defaults)), m_dataFetcher(std::move(dataFetcher)),
      m_clock(std::move(clock)), m_platform(defaultPlatform()) {
    if (!m_dataFetcher) {
        m_dataFetcher = std::make_shared<CurlDataFetcher>();
    }
    if (!m_clock) {
        m_clock = [] { return std::chrono::system_clock::now(); };
    }
    m_autoCheckOnLaunch = m_defaults->booleanReading(autoCheckKey).value_or(true);
}

KettleUpdater::~KettleUpdater() {
    if (m_checkCancelled) {
        m_checkCancelled->store(true);
    }
    if (m_downloadCancelled) {
        m_downloadCancelled->store(true);
    }
    if (m_validation.joinable()) {
        m_validation.join();
    }
    // An installation that never reached the helper: its results would come to no one.
    if (m_installFolder) {
        tree_removal::removeTree(*m_installFolder);
    }
}

std::optional<std::int64_t> KettleUpdater::defaultBuild() {
    return wholeNumber(AppVersion::current().build);
}

KettleUpdater::Platform KettleUpdater::defaultPlatform() {
    Platform platform;
    platform.environment = readProcessEnvironment;
    if (QCoreApplication::instance() != nullptr) {
        platform.bundlePath =
            app_bundle::runningBundle(QCoreApplication::applicationDirPath().toStdString());
    }
    platform.infoDictionary = [bundle = platform.bundlePath] {
        return bundle ? app_bundle::readInfo(*bundle) : std::optional<nlohmann::json>();
    };
    platform.trustedPublicKey = bundle_signature::publicKeyFromHex(QUARRYMAP_UPDATE_PUBLIC_KEY);
    platform.temporaryRoot = QDir::tempPath().toStdString();
    platform.removeStagedCopies = bundle_swap::removeLeftovers;
    platform.spawnRelaunch = [](const relaunch_helper::Request& request) {
        const auto started = relaunch_helper::spawn(request);
        return started ? std::nullopt : std::optional<std::string>(started.error());
    };
    std::error_code error;
    platform.helperProgram = std::filesystem::read_symlink("/proc/self/exe", error).string();
    platform.relaunchLog = relaunch_helper::defaultLogFile();
    platform.terminate = [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    };
    return platform;
}

void KettleUpdater::setPlatform(Platform platform) {
    m_platform = std::move(platform);
}

void KettleUpdater::setAutoCheckOnLaunch(bool enabled) {
    m_defaults->setBoolean(autoCheckKey, enabled);
    if (m_autoCheckOnLaunch != enabled) {
        m_autoCheckOnLaunch = enabled;
        emit autoCheckOnLaunchChanged();
    }
}

void KettleUpdater::setState(UpdaterState state) {
    m_state = std::move(state);
    emit stateChanged();
}

double KettleUpdater::nowSeconds() const {
    return std::chrono::duration<double>(m_clock().time_since_epoch()).count();
}

bool KettleUpdater::isRunningHeadlessOrTests(const Environment& environment,
                                             const std::vector<std::string>& arguments) {
    for (const auto key : {std::string_view("XCTestConfigurationFilePath"),
                           std::string_view("XCTestBundlePath"), noCheckVariable}) {
        if (environment.contains(key)) {
            return true;
        }
    }
    static constexpr std::string_view headless[] = {"--self-test", "--scan", "--snapshot",
                                                    "--version", "-v"};
    return arguments.size() > 1 &&
           std::any_of(arguments.begin() + 1, arguments.end(), [](const std::string& a) {
               return std::find(std::begin(headless), std::end(headless), a) != std::end(headless);
           });
}

void KettleUpdater::checkOnLaunchIfNeeded(std::chrono::system_clock::time_point now,
                                          const Environment& environment,
                                          const std::vector<std::string>& arguments) {
    if (!m_autoCheckOnLaunch || isRunningHeadlessOrTests(environment, arguments)) {
        return;
    }
    const double last = m_defaults->number(lastCheckKey).value_or(0);
    const double nowValue = std::chrono::duration<double>(now.time_since_epoch()).count();
    if (nowValue - last >= checkInterval) {
        checkForUpdates(true);
    }
}

void KettleUpdater::removeInstallLeftoversOnLaunch(const Environment& environment,
                                                   const std::vector<std::string>& arguments) {
    if (isRunningHeadlessOrTests(environment, arguments)) {
        return;
    }
    m_sweeping = true;
    QPointer<KettleUpdater> self(this);
    m_leftoverRemoval =
        std::jthread([self, root = m_platform.temporaryRoot, bundle = m_platform.bundlePath,
                      removeStagedCopies = m_platform.removeStagedCopies] {
            install_folder::removeLeftovers(root);
            // A staged copy beside the bundle lives only while an installation holds the lock: one
            // found while the lock is free was left by a helper stopped by force.
            if (bundle) {
                if (const auto lock = bundle_swap::Lock::tryAcquire(*bundle)) {
                    removeStagedCopies(*bundle); // held meanwhile
                }
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self) {
                        self->finishSweep();
                    }
                },
                Qt::QueuedConnection);
        });
}

void KettleUpdater::finishSweep() {
    m_sweeping = false;
    resumeAfterSweep();
}

std::optional<QUrl> KettleUpdater::customUpdateURL(const Environment& environment,
                                                   const PreferencesStore& defaults,
                                                   const std::optional<nlohmann::json>& info) {
    std::vector<std::string> candidates;
    if (const auto it = environment.find(updateURLVariable); it != environment.end()) {
        candidates.push_back(it->second);
    }
    if (auto stored = defaults.string(updateURLKey)) {
        candidates.push_back(std::move(*stored));
    }
    if (info && info->is_object()) {
        const auto it = info->find(updateURLInfoKey);
        if (it != info->end() && it->is_string()) {
            candidates.push_back(it->get<std::string>());
        }
    }
    for (const auto& candidate : candidates) {
        if (auto url = usableManifestURL(candidate)) {
            return url;
        }
    }
    return std::nullopt;
}

void KettleUpdater::checkForUpdates(bool silent) {
    if (m_checkCancelled) {
        m_checkCancelled->store(true);
    }
    m_checkCancelled = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t generation = ++m_checkGeneration;
    QTimer::singleShot(0, this, [this, generation, silent] {
        if (generation != m_checkGeneration) {
            return; // cancelled before it ran
        }
        performCheck(silent, m_platform.environment(), m_platform.infoDictionary());
    });
}

FetchRequest KettleUpdater::checkRequest(const std::optional<QUrl>& manifest) const {
    FetchRequest request;
    request.timeout = checkTimeout;
    request.maxBytes = maxDocumentBytes;
    if (manifest) {
        const std::string scheme = manifest->scheme().toLower().toStdString();
        request.url = *manifest;
        request.schemes = {scheme};
        // A plain-http manifest may redirect to http or https, never to a file.
        request.redirectSchemes =
            scheme == "http" ? std::vector<std::string>{"http", "https"} : request.redirectSchemes;
    } else {
        request.url = QUrl(QString::fromStdString(m_platform.feedBaseURL + "/repos/" + m_repo +
                                                  "/releases/latest"));
        request.headers.emplace_back("Accept", "application/vnd.github+json");
    }
    request.headers.emplace_back("User-Agent", "Quarrymap/" + m_currentVersion);
    return request;
}

void KettleUpdater::performCheck(bool silent, const Environment& environment,
                                 const std::optional<nlohmann::json>& infoDictionary) {
    if (!silent) {
        setState(UpdaterState::checking());
    }
    m_defaults->setNumber(lastCheckKey, nowSeconds());
    const auto manifest = customUpdateURL(environment, *m_defaults, infoDictionary);
    if (!m_checkCancelled) {
        m_checkCancelled = std::make_shared<std::atomic<bool>>(false);
    }
    const std::uint64_t generation = m_checkGeneration;
    QPointer<KettleUpdater> self(this);
    m_dataFetcher->fetch(
        checkRequest(manifest), m_checkCancelled,
        [self, generation, silent, isManifest = manifest.has_value()](FetchResult result) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, silent, isManifest, result = std::move(result)]() mutable {
                    if (self) {
                        self->finishCheck(generation, silent, isManifest, std::move(result));
                    }
                },
                Qt::QueuedConnection);
        });
}

void KettleUpdater::finishCheck(std::uint64_t generation, bool silent, bool isManifest,
                                FetchResult result) {
    if (generation != m_checkGeneration) {
        return; // a later check replaced this one
    }
    if (!result) {
        failCheck(silent, result.error());
        return;
    }
    const auto status = result->httpStatus;
    if (status && (*status < 200 || *status > 299)) {
        failCheck(silent, UpdaterError::invalidResponse(*status));
        return;
    }
    auto release = isManifest ? release_reader::parseManifest(result->body, m_bundleID)
                              : release_reader::parseGitHubRelease(result->body);
    if (!release) {
        failCheck(silent, release.error());
        return;
    }
    if (release_reader::isNewerVersion(release->version, release->build, m_currentVersion,
                                       m_currentBuild)) {
        setState(UpdaterState::updateAvailable(std::move(release.value())));
    } else {
        setState(UpdaterState::upToDate(m_currentVersion));
    }
}

void KettleUpdater::failCheck(bool silent, const UpdaterError& error) {
    if (!silent) {
        setState(UpdaterState::failed(error.description()));
    } else if (m_state.kind() == UpdaterState::Kind::checking) {
        setState(UpdaterState::idle());
    }
}

bool KettleUpdater::canInstallInPlace() const {
    return m_platform.bundlePath && !bundle_swap::replaceBlocker(*m_platform.bundlePath);
}

std::optional<std::string> KettleUpdater::teamIdentifier() const {
    if (!m_platform.trustedPublicKey) {
        return std::nullopt;
    }
    return bundle_signature::fingerprint(*m_platform.trustedPublicKey);
}

void KettleUpdater::downloadAndInstall(const ReleaseInfo& release) {
    if (m_installing) {
        return; // two scripts would race on the same bundle
    }
    m_installing = true;
    QTimer::singleShot(0, this, [this, release] { performDownloadAndInstall(release); });
}

std::vector<std::string> KettleUpdater::downloadSchemes() const {
    // An archive named by a manifest the user keeps on this machine may be a local file too.
    const auto manifest =
        customUpdateURL(m_platform.environment(), *m_defaults, m_platform.infoDictionary());
    if (manifest && manifest->scheme().toLower() == "file") {
        return {"https", "file"};
    }
    return {"https"};
}

void KettleUpdater::performDownloadAndInstall(const ReleaseInfo& release) {
    // The sweep holds the installation lock while it removes what earlier installations left,
    // on a slow disk for long: that is no other copy installing.
    if (m_sweeping) {
        m_waitingForSweep = release;
        setState(UpdaterState::finishingCleanUp());
        return;
    }
    setState(UpdaterState::downloading(0.1));
    lockAndDownload(release);
}

void KettleUpdater::resumeAfterSweep() {
    if (!m_waitingForSweep) {
        return; // none waits
    }
    const ReleaseInfo release = std::move(*m_waitingForSweep);
    m_waitingForSweep.reset();
    setState(UpdaterState::downloading(0.1));
    lockAndDownload(release);
}

void KettleUpdater::lockAndDownload(const ReleaseInfo& release) {
    const std::string name =
        "QuarrymapUpdate-" +
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const std::filesystem::path folder = m_platform.temporaryRoot / name;
    // Held from here until the helper has put the new copy in place: two copies installing over
    // one bundle at once would swap each other's copies.
    if (m_platform.bundlePath) {
        auto lock = bundle_swap::Lock::tryAcquire(*m_platform.bundlePath);
        if (!lock) {
            failInstall(folder,
                        lock.error() == EWOULDBLOCK
                            ? UpdaterError::installInProgress()
                            : UpdaterError::installStepFailed(
                                  UpdaterError::InstallStep::lockBundleFolder, lock.error()));
            return;
        }
        m_installLock = std::move(*lock);
    }
    install_folder::removeLeftovers(m_platform.temporaryRoot);
    std::error_code error;
    std::filesystem::create_directories(m_platform.temporaryRoot, error);
    auto folderLock = install_folder::make(folder);
    if (!folderLock) {
        failInstall(folder,
                    UpdaterError::installStepFailed(UpdaterError::InstallStep::makeTemporaryFolder,
                                                    folderLock.error()));
        return;
    }
    m_installFolder = folder;
    m_installFolderLock = std::move(*folderLock);

    FetchRequest request;
    request.url = release.downloadURL;
    request.timeout = downloadTimeout;
    request.headers.emplace_back("User-Agent", "Quarrymap/" + m_currentVersion);
    request.schemes = downloadSchemes();
    request.maxBytes = maxArchiveBytes;
    QPointer<KettleUpdater> self(this);
    m_downloadCancelled = std::make_shared<std::atomic<bool>>(false);
    m_dataFetcher->fetch(std::move(request), m_downloadCancelled,
                         [self, release, folder](FetchResult result) {
                             QMetaObject::invokeMethod(
                                 QCoreApplication::instance(),
                                 [self, release, folder, result = std::move(result)]() mutable {
                                     if (self) {
                                         self->continueInstall(release, folder, std::move(result));
                                     }
                                 },
                                 Qt::QueuedConnection);
                         });
}

void KettleUpdater::continueInstall(const ReleaseInfo& release, const std::filesystem::path& folder,
                                    FetchResult result) {
    if (!result) {
        failInstall(folder, result.error());
        return;
    }
    if (const auto status = result->httpStatus; status && (*status < 200 || *status > 299)) {
        failInstall(folder, UpdaterError::invalidResponse(*status));
        return;
    }
    // A download cut short may still end as a whole ZIP does (one stored inside the archive).
    if (auto error = sizeError(release, result->body.size())) {
        failInstall(folder, *error);
        return;
    }
    setState(UpdaterState::downloading(0.85));
    const std::filesystem::path archive = folder / "update.zip";
    if (const int error = writeFileAtomically(archive.string(), result->body); error != 0) {
        failInstall(folder,
                    UpdaterError::installStepFailed(UpdaterError::InstallStep::saveArchive, error));
        return;
    }
    if (release.sha256) {
        const std::string expected(text::trimWhitespace(*release.sha256));
        const std::string actual = bundle_signature::sha256Hex(result->body);
        if (!expected.empty() &&
            QString::fromStdString(expected).toLower().toStdString() != actual) {
            failInstall(folder, UpdaterError::checksumMismatch(expected, actual));
            return;
        }
    }
    setState(UpdaterState::downloading(1.0));
    setState(UpdaterState::installing());

    const std::filesystem::path extractDir = folder / "extracted";
    if (::mkdir(extractDir.c_str(), 0700) != 0) {
        failInstall(folder, UpdaterError::installStepFailed(
                                UpdaterError::InstallStep::makeExtractionFolder, errno));
        return;
    }
    if (m_validation.joinable()) {
        m_validation.join();
    }
    QPointer<KettleUpdater> self(this);
    m_validation = std::thread([self, folder, archive, extractDir, bundle = m_platform.bundlePath,
                                key = m_platform.trustedPublicKey,
                                expected = expectedBundle(release),
                                limits = m_platform.extractLimits] {
        auto validated = extractAndValidateApp(archive, extractDir, bundle, key, expected, limits);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, folder, validated = std::move(validated)]() mutable {
                if (self) {
                    self->finishInstall(folder, std::move(validated));
                }
            },
            Qt::QueuedConnection);
    });
}

void KettleUpdater::finishInstall(const std::filesystem::path& folder,
                                  Result<std::filesystem::path, UpdaterError> validated) {
    if (!validated) {
        failInstall(folder, validated.error());
        return;
    }
    relaunch_helper::Request request;
    request.newApp = validated->string();
    request.dest = m_platform.bundlePath->string(); // validation required a running bundle
    request.tempDir = folder.string();
    request.logFile = m_platform.relaunchLog;
    request.parentPid = static_cast<long>(::getpid());
    request.program = m_platform.helperProgram;
    request.lockHandle = m_installLock ? m_installLock->descriptor() : -1;
    request.folderLock = m_installFolderLock->descriptor();
    if (auto failure = m_platform.spawnRelaunch(request)) {
        failInstall(folder, UpdaterError::system(std::move(*failure)));
        return;
    }
    // The helper holds its own copies of the locks and removes the temporary folder.
    m_installLock.reset();
    m_installFolderLock.reset();
    m_installFolder.reset();
    m_platform.terminate();
}

void KettleUpdater::failInstall(const std::filesystem::path& folder, const UpdaterError& error) {
    tree_removal::removeTree(folder);
    m_installFolder.reset();
    m_installFolderLock.reset();
    m_installLock.reset();
    m_installing = false;
    setState(UpdaterState::failed(error.description()));
}

KettleUpdater::Expected KettleUpdater::expectedBundle(const ReleaseInfo& release) const {
    return {m_bundleID, release.version, release.build, m_currentVersion, m_currentBuild};
}

namespace {

// "2.0", or "2.0 (42)" with a build.
std::string versionText(const std::string& version, const std::optional<std::int64_t>& build) {
    return build ? version + " (" + std::to_string(*build) + ")" : version;
}

// Longer than any version a release gives, short enough to show in a message.
constexpr std::size_t kMaxVersionLength = 64;

// Whether a version key holds something that is no version: not a text, or far too long. A
// missing key reads as no version (0.0.0), as for the running copy.
bool holdsInvalidVersion(const nlohmann::json& info) {
    for (const char* key : {AppVersion::shortVersionKey, AppVersion::buildKey}) {
        const auto value = info.find(key);
        if (value != info.end() &&
            (!value->is_string() ||
             value->get_ref<const std::string&>().size() > kMaxVersionLength)) {
            return true;
        }
    }
    return false;
}

UpdaterError infoError(app_bundle::InfoFailure failure) {
    switch (failure) {
    case app_bundle::InfoFailure::tooLarge:
        return UpdaterError::bundleInfoTooLarge();
    case app_bundle::InfoFailure::invalidVersion:
        return UpdaterError::invalidVersion();
    case app_bundle::InfoFailure::unreadable:
    case app_bundle::InfoFailure::notAnObject:
        break;
    }
    return UpdaterError::invalidBundleInfo();
}

// Whether the signed bundle is what was offered: ours, the offered version and build, newer than
// the running copy.
std::optional<UpdaterError> identityError(const std::filesystem::path& bundle,
                                          const KettleUpdater::Expected& expected) {
    const auto info = app_bundle::readInfoOrFailure(bundle);
    if (!info) {
        return infoError(info.error());
    }
    const auto identifier = info->value(app_bundle::identifierKey, nlohmann::json());
    if (!identifier.is_string() || identifier.get<std::string>() != expected.identifier) {
        return UpdaterError::foreignBundle(
            expected.identifier, identifier.is_string() ? identifier.get<std::string>() : "");
    }
    if (holdsInvalidVersion(*info)) {
        return UpdaterError::invalidVersion();
    }
    const AppVersion own = AppVersion::fromInfo(&*info);
    const std::string version = release_reader::normalizeVersionString(own.shortVersion);
    const auto build = wholeNumber(own.build);
    if (release_reader::compareVersions(version, expected.version) != 0 ||
        (expected.build && build != expected.build)) {
        return UpdaterError::versionMismatch(versionText(expected.version, expected.build),
                                             own.build ? version + " (" + *own.build + ")"
                                                       : version);
    }
    if (!release_reader::isNewerVersion(version, build, expected.runningVersion,
                                        expected.runningBuild)) {
        return UpdaterError::notNewer(versionText(expected.runningVersion, expected.runningBuild),
                                      versionText(version, build));
    }
    return std::nullopt;
}

} // namespace

Result<std::filesystem::path, UpdaterError> KettleUpdater::extractAndValidateApp(
    const std::filesystem::path& archive, const std::filesystem::path& extractDir,
    const std::optional<std::filesystem::path>& currentBundle,
    const std::optional<std::string>& trustedPublicKey, const Expected& offered,
    const archive_extractor::Limits& limits) {
    if (auto failure = archive_extractor::extract(archive, extractDir, limits)) {
        return unexpected(UpdaterError::extractionFailed(std::move(*failure)));
    }
    const auto bundle = app_bundle::findAppBundle(extractDir);
    if (!bundle) {
        return unexpected(UpdaterError::appBundleNotFound());
    }
    // What the helper would refuse once the application has quit is refused here.
    if (auto reason = app_bundle::unusableReason(*bundle)) {
        return unexpected(UpdaterError::unusableBundle(std::move(*reason)));
    }
    const auto signer = bundle_signature::verify(*bundle);
    if (!signer) {
        return unexpected(UpdaterError::invalidCodeSignature(signer.error()));
    }
    const bool runningIsBundle = currentBundle && currentBundle->extension() == ".app";
    const std::optional<std::string> expected =
        runningIsBundle && trustedPublicKey ? trustedPublicKey : std::nullopt;
    if (!expected || *expected != *signer) {
        return unexpected(UpdaterError::teamIdentifierMismatch(
            expected ? bundle_signature::fingerprint(*expected) : std::string(),
            bundle_signature::fingerprint(*signer)));
    }
    if (auto error = identityError(*bundle, offered)) {
        return unexpected(std::move(*error));
    }
    return *bundle;
}

} // namespace quarry
