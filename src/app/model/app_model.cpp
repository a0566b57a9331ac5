#include "app/model/app_model.h"

#include "app/bonjour/mdns_discovery.h"
#include "app/model/bonjour_sync.h"
#include "app/model/scan_controller.h"
#include "app/updater/app_version.h"
#include "app/updater/kettle_updater.h"
#include "core/model/preferences_store.h"
#include "core/probes/oui_lookup.h"
#include "core/probes/port_scanner.h"

#include <charconv>
#include <limits>

namespace quarry {

AppModel::AppModel(std::shared_ptr<PreferencesStore> defaults, bool startServices, Parts parts,
                   QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)), m_desktop(std::move(parts.desktop)),
      m_clock(parts.clock ? std::move(parts.clock) : Clock::system()),
      m_timers(parts.timers ? std::move(parts.timers) : TimerFactory::qt()),
      m_hostActions(m_desktop), m_portsInput(PortScanner::defaultPortsInput) {
    m_mdns = parts.mdns ? std::move(parts.mdns) : std::make_unique<MDNSDiscovery>();
    m_monitor =
        std::make_unique<PingMonitor>(parts.ping ? std::move(parts.ping) : PingMonitor::icmpPing(),
                                      parts.pingPause.value_or(std::chrono::seconds(1)));
    m_scan = parts.scan ? std::move(parts.scan)
                        : std::make_unique<ScanController>(ScanController::Operations{}, m_clock,
                                                           m_timers);
    m_updater = std::make_unique<KettleUpdater>(
        std::string(releaseRepository), std::string(bundleIdentifier),
        AppVersion::current().shortVersion, buildNumber(AppVersion::current().build), m_defaults,
        std::move(parts.updateFetcher));
    m_language = Localization::current();

    readPreferences();
    m_scan->usePreferences(m_defaults);
    connectStatusSources();
    listenToPreferenceFailures();
    connect(m_scan.get(), &ScanController::wakeOnLANFinished, this,
            [this](int sent, int failed) { m_hostActions.reportWake(sent, failed); });
    m_documentReader = std::make_unique<SavedScanReader>(
        [this](const std::filesystem::path& file, SavedScanReader::Outcome document) {
            showOpenedDocument(file, std::move(document));
        });
    connect(m_documentReader.get(), &SavedScanReader::fileChanged, this, [this] {
        emit openingFileChanged();
        emit isIndeterminateChanged();
        emit statusMessageChanged();
    });
    m_targetReader = std::make_unique<LatestFileRead>();
    connect(m_targetReader.get(), &LatestFileRead::fileChanged, this, [this] {
        emit importingFileChanged();
        emit isIndeterminateChanged();
        emit statusMessageChanged();
    });
    m_baselineReader = std::make_unique<LatestFileRead>();
    connect(m_baselineReader.get(), &LatestFileRead::fileChanged, this, [this] {
        emit comparingFileChanged();
        emit isIndeterminateChanged();
        emit statusMessageChanged();
    });

    if (startServices) {
        this->startServices(parts.arguments, parts.environment);
    }
}

AppModel::~AppModel() {
    m_defaults->setNoticeHandler({});
}

HostListView& AppModel::list() const {
    return m_scan->list();
}

ScanSettings& AppModel::settings() const {
    return m_scan->settings();
}

AppModel::Parts AppModel::headlessParts() {
    Parts parts;
    // Never sends and never answers: the live-ping section stays empty.
    parts.ping = [](const std::string&, std::function<void(std::optional<double>)>) {};
    return parts;
}

std::optional<std::int64_t> AppModel::buildNumber(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::string_view digits = *text;
    const bool negative = digits.front() == '-';
    if (digits.front() == '+' || digits.front() == '-') {
        digits.remove_prefix(1);
    }
    // from_chars takes neither a sign of its own here nor anything but digits after it.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative) {
        return magnitude <= max ? std::optional<std::int64_t>(static_cast<std::int64_t>(magnitude))
                                : std::nullopt;
    }
    if (magnitude > max + 1) {
        return std::nullopt;
    }
    return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min()
                                : -static_cast<std::int64_t>(magnitude);
}

// --- Start-up ------------------------------------------------------------------------------

void AppModel::readPreferences() {
    m_showSidebar = sidebarSetting.read(*m_defaults);
    m_showInspector = inspectorSetting.read(*m_defaults);
}

void AppModel::startServices(const std::vector<std::string>& arguments,
                             const Environment& environment) {
    m_scan->detectDefaultSubnetIfNeeded();
    m_mdns->start();
    observeBonjour();
    m_updater->checkOnLaunchIfNeeded(m_clock->wallNow(), environment, arguments);
    m_updater->removeInstallLeftoversOnLaunch(environment, arguments);
    // The first scan would otherwise wait for the registry to load.
    m_vendorPreload = std::jthread([] { (void)OUILookup::shared().isAvailable(); });
}

// --- Panels, sheets, popovers, alert -------------------------------------------------------

void AppModel::setShowSidebar(bool shown) {
    const bool changed = shown != m_showSidebar;
    m_showSidebar = shown;
    sidebarSetting.write(*m_defaults, shown);
    if (changed) {
        emit showSidebarChanged();
    }
}

void AppModel::setShowInspector(bool shown) {
    const bool changed = shown != m_showInspector;
    m_showInspector = shown;
    inspectorSetting.write(*m_defaults, shown);
    if (changed) {
        emit showInspectorChanged();
    }
}

void AppModel::toggleInspector() {
    setShowInspector(!m_showInspector);
}

bool AppModel::isPresented(Presentation which) const {
    return m_presented.contains(which);
}

void AppModel::setPresented(Presentation which, bool presented) {
    const bool changed = presented ? m_presented.insert(which).second : m_presented.erase(which);
    if (changed) {
        emit presentationChanged(which);
    }
}

void AppModel::setRenamingRange(std::optional<SavedRange> range) {
    if (range != m_renamingRange) {
        m_renamingRange = std::move(range);
        emit renamingRangeChanged();
    }
}

void AppModel::setAlert(std::optional<Alert> alert) {
    m_alert = std::move(alert);
    emit alertChanged();
    if (!m_alert && !m_waitingNotices.empty()) {
        const auto next = m_waitingNotices.front();
        m_waitingNotices.pop_front();
        showPreferencesNotice(next);
    }
}

void AppModel::listenToPreferenceFailures() {
    // Notices come on the thread that changed a setting, and those met while reading the file
    // come at once: both reach the alert from the event loop, once a window may show it.
    m_defaults->setNoticeHandler([this](const PreferencesNotice& notice) {
        QMetaObject::invokeMethod(
            this, [this, notice] { showPreferencesNotice(notice); }, Qt::QueuedConnection);
    });
}

void AppModel::showPreferencesNotice(const PreferencesNotice& notice) {
    if (m_alert) {
        m_waitingNotices.push_back(notice);
        return;
    }
    showAlert(notice.title(), notice.message());
}

void AppModel::showAlert(std::string title, std::string message) {
    setAlert(Alert{Uuid::random(), std::move(title), std::move(message)});
}

void AppModel::requestSearchFocus() {
    ++m_searchFocusRequest;
    emit searchFocusRequested();
}

void AppModel::requestLabelFocus() {
    ++m_labelFocusRequest;
    emit labelFocusRequested();
}

void AppModel::commitRangeEdit() {
    emit rangeEditCommitRequested();
}

// --- Sheet inputs --------------------------------------------------------------------------

void AppModel::setPortsInput(std::string ports) {
    if (ports != m_portsInput) {
        m_portsInput = std::move(ports);
        emit portsInputChanged();
    }
}

void AppModel::setFetchBanners(bool fetch) {
    if (fetch != m_fetchBanners) {
        m_fetchBanners = fetch;
        emit fetchBannersChanged();
    }
}

void AppModel::setExportFormat(ExportFormat format) {
    if (format != m_exportFormat) {
        m_exportFormat = format;
        emit exportFormatChanged();
    }
}

void AppModel::setExportVisibleOnly(bool visibleOnly) {
    if (visibleOnly != m_exportVisibleOnly) {
        m_exportVisibleOnly = visibleOnly;
        emit exportVisibleOnlyChanged();
    }
}

void AppModel::setSubnetInput(std::string subnet) {
    if (subnet != m_subnetInput) {
        m_subnetInput = std::move(subnet);
        emit subnetInputChanged();
    }
}

void AppModel::setSortChoice(SortChoice choice) {
    const bool changed = choice != m_sortChoice;
    m_sortChoice = choice;
    m_scan->list().setSortOrder(choice.order());
    if (changed) {
        emit sortChoiceChanged();
    }
}

void AppModel::toggleSort(SortKey key) {
    setSortChoice(m_sortChoice.toggled(key));
}

// --- Language ------------------------------------------------------------------------------

void AppModel::setLanguage(AppLanguage language) {
    Localization::set(language, *m_defaults, true);
    const bool changed = language != m_language;
    m_language = language;
    if (changed) {
        emit languageChanged();
        emit statusMessageChanged();
    }
}

const Host* AppModel::inspectedHost() const {
    const auto& selection = m_scan->hosts().selection();
    return selection.size() == 1 ? m_scan->hosts().find(*selection.begin()) : nullptr;
}

} // namespace quarry
