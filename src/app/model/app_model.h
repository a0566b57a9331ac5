#pragma once

#include "app/model/device/host_actions.h"
#include "app/model/device/ping_monitor.h"
#include "app/model/window/documents.h"
#include "app/model/window/sheet_inputs.h"
#include "app/model/window/status_line.h"
#include "app/model/window/window_presentation.h"
#include "app/platform/clock.h"
#include "app/platform/desktop_services.h"
#include "app/platform/timer_factory.h"
#include "app/updater/app_bundle.h"
#include "core/model/localization.h"
#include "core/model/persisted_store.h"
#include "core/model/uuid.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quarry {

class BonjourSync;
class DataFetcher;
class KettleUpdater;
class MDNSDiscovery;
class QuitAfterPreferences;
class PreferencesStore;
class PreferencesWatch;
class ScanController;
struct Host;
struct NetworkInterfaceInfo;

// The one model of the main window. It builds and owns what the window shows and acts on:
// the scan controller (which keeps the preferences the scan follows), the watch on the
// preferences' file, the window's presentation, the sheets' inputs, the status line, the
// documents, the Bonjour browser, the inspector's ping monitor and the updater. It keeps the
// sort choice of the device list and the language, and carries out what the user does to the
// range, the selection and devices. Main thread only.
//
// Built with services off (headless modes, tests), it starts nothing that reaches the network:
// no subnet detection, no Bonjour browsing, no update check, no vendor-registry preload.
class AppModel : public QObject {
    Q_OBJECT

public:
    static constexpr std::string_view releaseRepository = "tallowfen/Quarrymap";
    static constexpr std::string_view bundleIdentifier = app_bundle::identifier;

    // What the model is built from. Everything left empty gets the real thing.
    struct Parts {
        std::unique_ptr<ScanController> scan;       // default: the engine's operations
        std::unique_ptr<MDNSDiscovery> mdns;        // default: our multicast DNS querier
        PingMonitor::Ping ping;                     // default: one ICMP echo
        std::shared_ptr<DataFetcher> updateFetcher; // default: the updater's own
        // Between an answer (or a time-out) and the next ping; default: one second.
        std::optional<std::chrono::milliseconds> pingPause;
        DesktopServices desktop;              // default: inert (nothing copied, opened or shown)
        std::shared_ptr<Clock> clock;         // default: the system's
        std::shared_ptr<TimerFactory> timers; // default: Qt's
        // Handed to the launch-time update check.
        std::vector<std::string> arguments;
        Environment environment;
    };

    AppModel(std::shared_ptr<PreferencesStore> defaults, bool startServices, Parts parts = {},
             QObject* parent = nullptr);
    ~AppModel() override;

    // Parts for the headless modes: the ping monitor never sends and the desktop is inert.
    static Parts headlessParts();

    // A build text read as a whole number: an optional sign, then decimal digits, within 64 bits.
    static std::optional<std::int64_t> buildNumber(const std::optional<std::string>& text);

    // --- Owned services --------------------------------------------------------------------
    ScanController& scan() const { return *m_scan; }
    MDNSDiscovery& mdns() const { return *m_mdns; }
    PingMonitor& monitor() const { return *m_monitor; }
    // The timers of the model and of the views that follow its clock.
    TimerFactory& timers() const { return *m_timers; }
    KettleUpdater& updater() const { return *m_updater; }
    // Connections to hosts, with this model's desktop.
    HostActions& hostActions() { return m_hostActions; }
    const DesktopServices& desktop() const { return m_desktop; }

    // --- What the window shows and acts on ------------------------------------------------
    WindowPresentation& presentation() const { return *m_presentation; }
    SheetInputs& inputs() const { return *m_inputs; }
    StatusLine& status() const { return *m_status; }
    Documents& documents() const { return *m_documents; }
    // The preference changes a quit waits for.
    QuitAfterPreferences& quitAfterPreferences() const { return *m_quitAfterPreferences; }

    // --- Language ---------------------------------------------------------------------------
    AppLanguage language() const { return m_language; }
    // Changes the language of the whole process and stores it.
    void setLanguage(AppLanguage language);

    // The host of the one selected identifier, hidden by a filter or not; null unless exactly
    // one identifier is selected and a host has it. It points into the host list: read it
    // before the next change of the list.
    const Host* inspectedHost() const;

    // --- Operations on the range and the selection -----------------------------------------
    void startScan();
    // Both ignored while a scan runs; they drop an imported target list.
    void useInterface(const NetworkInterfaceInfo& interface);
    void setRange(std::string_view range);
    // The user changes the text of the range field (each keystroke): a saved scan or a target
    // list still being read would replace that range when it lands, so the read stops, as it
    // does when the range is handed over.
    void editRange();
    void selectAll();
    void copySelectedIPs();
    // `what` names what is copied, already in the current language.
    void copy(const std::string& text, const std::string& what);
    void deleteSelected();
    void refreshSelected();
    void wakeSelected();
    // Opens the port-scan sheet for `ids` (the selection when none); ignored for no host or
    // while a scan runs.
    void beginPortScan(std::optional<std::set<Uuid>> ids = std::nullopt);
    // False, changing nothing, when the port list does not read.
    bool startPortScan();
    void setLabel(const std::optional<std::string>& label, const Host& host);

signals:
    void languageChanged();

private:
    void startServices(const std::vector<std::string>& arguments, const Environment& environment);
    // The status line says when a change of the preferences waits for their lock.
    void followPreferencesWriter();
    // The port-scan sheet's targets are positions into the host list: they follow its removals,
    // and a replaced list has none of them.
    void keepPortScanTargetsInStep();
    // Labels and favourite ranges follow what another window, the command line or an editor
    // writes to the preferences' file.
    void followPreferencesFile();
    // Keeps the hosts' Bonjour fields in step with the browser from now on.
    void observeBonjour();
    // Copies what Bonjour knows into the alive hosts. While observing, the synchronisation that
    // follows the hosts does it at the end of the turn instead.
    void syncBonjour();
    // The positions of the visible hosts that are selected, in list order.
    std::vector<std::size_t> visibleSelectedPositions() const;

    std::shared_ptr<PreferencesStore> m_defaults;
    DesktopServices m_desktop;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerFactory> m_timers;
    std::unique_ptr<ScanController> m_scan;
    std::unique_ptr<MDNSDiscovery> m_mdns;
    std::unique_ptr<PingMonitor> m_monitor;
    std::unique_ptr<KettleUpdater> m_updater;
    HostActions m_hostActions;
    std::unique_ptr<WindowPresentation> m_presentation;
    std::unique_ptr<SheetInputs> m_inputs;
    std::unique_ptr<StatusLine> m_status;
    std::unique_ptr<QuitAfterPreferences> m_quitAfterPreferences;
    // Released before the status line: the preferences' worker tells it of a lock it waits for.
    std::shared_ptr<void> m_preferencesListening;
    std::unique_ptr<PreferencesWatch> m_preferencesWatch;
    AppLanguage m_language = AppLanguage::system;
    std::unique_ptr<BonjourSync> m_bonjourSync;

    // Loads the vendor registry early; joined when the model goes.
    std::jthread m_vendorPreload;
    // Last, so the workers of its reads are joined before anything their outcomes reach goes.
    std::unique_ptr<Documents> m_documents;
};

} // namespace quarry
