#include "app/model/app_model.h"

#include "app/bonjour/mdns_discovery.h"
#include "app/model/list/removed_positions.h"
#include "app/model/run/bonjour_sync.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/quit_after_preferences.h"
#include "app/platform/preferences_watch.h"
#include "app/updater/app_version.h"
#include "app/updater/kettle_updater.h"
#include "core/model/preferences_store.h"
#include "core/probes/oui_lookup.h"

#include <charconv>
#include <limits>

namespace quarry {

AppModel::AppModel(std::shared_ptr<PreferencesStore> defaults, bool startServices, Parts parts,
                   QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)), m_desktop(std::move(parts.desktop)),
      m_clock(parts.clock ? std::move(parts.clock) : Clock::system()),
      m_timers(parts.timers ? std::move(parts.timers) : TimerFactory::qt()),
      m_hostActions(m_desktop) {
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

    m_presentation = std::make_unique<WindowPresentation>(m_defaults);
    m_inputs = std::make_unique<SheetInputs>();
    keepPortScanTargetsInStep();
    m_scan->usePreferences(m_defaults);
    m_status = std::make_unique<StatusLine>(*m_scan, m_timers);
    followPreferencesWriter();
    m_quitAfterPreferences = std::make_unique<QuitAfterPreferences>(m_defaults, *m_status);
    followPreferencesFile();
    connect(m_scan.get(), &ScanController::wakeOnLANFinished, this,
            [this](int sent, int failed) { m_hostActions.reportWake(sent, failed); });
    m_documents = std::make_unique<Documents>(DocumentServices{*m_scan, *m_presentation, *m_status,
                                                               *m_inputs, m_desktop, m_clock,
                                                               [this] { syncBonjour(); }});

    if (startServices) {
        this->startServices(parts.arguments, parts.environment);
    }
}

AppModel::~AppModel() = default;

void AppModel::keepPortScanTargetsInStep() {
    ScanHosts& hosts = m_scan->hosts();
    connect(&hosts, &ScanHosts::hostsRemoved, this,
            [this](const std::vector<std::size_t>& positions) {
                // Only the open sheet's targets are still to be used: others would cost every
                // later removal a walk over them.
                if (m_presentation->isPresented(Presentation::portScan)) {
                    m_inputs->followRemoval(RemovedPositions(positions));
                } else {
                    m_inputs->dropPortScanTargets();
                }
            });
    connect(&hosts, &ScanHosts::hostsReset, this, [this] { m_inputs->dropPortScanTargets(); });
}

void AppModel::followPreferencesWriter() {
    if (!m_defaults) {
        return;
    }
    m_preferencesListening = m_defaults->listen([status = m_status.get()](auto event) {
        using Event = PreferencesStore::WriterEvent;
        if (event == Event::valuesChanged) {
            return;
        }
        QMetaObject::invokeMethod(
            status,
            [status, event] { status->setPreferencesWaiting(event == Event::waitingForLock); },
            Qt::QueuedConnection);
    });
}

void AppModel::followPreferencesFile() {
    if (!m_defaults || !m_defaults->file()) {
        return;
    }
    m_preferencesWatch = std::make_unique<PreferencesWatch>(m_defaults);
    connect(m_preferencesWatch.get(), &PreferencesWatch::changed, this, [this] {
        m_scan->labels().followStore();
        m_scan->favourites().followStore();
    });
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

// --- Language ------------------------------------------------------------------------------

void AppModel::setLanguage(AppLanguage language) {
    Localization::set(language, *m_defaults, true);
    const bool changed = language != m_language;
    m_language = language;
    if (changed) {
        emit languageChanged();
        m_status->reword();
    }
}

const Host* AppModel::inspectedHost() const {
    const auto& selection = m_scan->hosts().selection();
    return selection.size() == 1 ? &m_scan->hosts().all()[*selection.first()] : nullptr;
}

} // namespace quarry
