#pragma once

#include "app/model/export_format.h"
#include "app/model/host_actions.h"
#include "app/model/imported_targets.h"
#include "app/model/latest_file_read.h"
#include "app/model/ping_monitor.h"
#include "app/model/saved_scan_reader.h"
#include "app/model/setting.h"
#include "app/model/sort_choice.h"
#include "app/platform/clock.h"
#include "app/platform/desktop_services.h"
#include "app/platform/timer_factory.h"
#include "app/updater/app_bundle.h"
#include "core/model/localization.h"
#include "core/model/persisted_store.h"
#include "core/model/preferences_notice.h"
#include "core/model/rescan_interval.h"
#include "core/model/scan_profile.h"
#include "core/model/uuid.h"
#include "core/report/export_service.h"
#include "core/result.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <filesystem>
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
class HostListView;
class KettleUpdater;
class MDNSDiscovery;
class PreferencesStore;
class ScanSettings;
class ScanController;
struct Host;
struct NetworkInterfaceInfo;

// The one model of the main window: which panels, sheets and popovers are open, the alert to
// show, the window's persisted preferences, the inputs of the sheets, the status line and the
// sort choice of the device list. It owns the scan controller (which keeps the preferences the
// scan follows), the Bonjour browser, the inspector's ping monitor and the updater, and carries
// out what the user does to the selection, to documents and to devices. Main thread only.
//
// Built with services off (headless modes, tests), it starts nothing that reaches the network:
// no subnet detection, no Bonjour browsing, no update check, no vendor-registry preload.
class AppModel : public QObject {
    Q_OBJECT

public:
    // The sheets and popovers the window opens when their flag is set and clears when the user
    // closes them.
    enum class Presentation {
        about,
        updater,
        help,
        shortcuts,
        exportSheet,
        portScan,
        subnetCalculator, // popover of the top bar
        warnings,         // popover of the status bar
        diff,             // popover of the status bar
    };

    // An alert the window shows with its title, its message and one "OK" button, and clears
    // when the user dismisses it.
    struct Alert {
        Uuid id = Uuid::random();
        std::string title;
        std::string message;
    };

    // The window's preferences; those the scan follows are the controller's (usePreferences).
    static constexpr auto sidebarSetting = booleanSetting("quarrymap.sidebar", true);
    static constexpr auto inspectorSetting = booleanSetting("quarrymap.inspector", true);

    static constexpr std::string_view releaseRepository = "tallowfen/Quarrymap";
    static constexpr std::string_view bundleIdentifier = app_bundle::identifier;
    static constexpr std::chrono::milliseconds flashDuration{3000};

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
    // What the device list shows of the scan's hosts.
    HostListView& list() const;
    // What the next run covers and how.
    ScanSettings& settings() const;
    MDNSDiscovery& mdns() const { return *m_mdns; }
    PingMonitor& monitor() const { return *m_monitor; }
    // The timers of the model and of the views that follow its clock.
    TimerFactory& timers() const { return *m_timers; }
    KettleUpdater& updater() const { return *m_updater; }
    // Connections to hosts, with this model's desktop.
    HostActions& hostActions() { return m_hostActions; }
    PreferencesStore& defaults() const { return *m_defaults; }
    const DesktopServices& desktop() const { return m_desktop; }

    // --- Panels, sheets, popovers, alert ---------------------------------------------------
    bool showSidebar() const { return m_showSidebar; }
    // Stores the preference also when unchanged.
    void setShowSidebar(bool shown);
    bool showInspector() const { return m_showInspector; }
    void setShowInspector(bool shown);
    void toggleInspector();

    bool isPresented(Presentation which) const;
    void setPresented(Presentation which, bool presented);

    const std::optional<SavedRange>& renamingRange() const { return m_renamingRange; }
    void setRenamingRange(std::optional<SavedRange> range);

    const std::optional<Alert>& alert() const { return m_alert; }
    void setAlert(std::optional<Alert> alert);
    // A fresh alert.
    void showAlert(std::string title, std::string message);

    // Each call asks the search field, or the inspector's label field, to take the focus.
    std::int64_t searchFocusRequest() const { return m_searchFocusRequest; }
    void requestSearchFocus();
    std::int64_t labelFocusRequest() const { return m_labelFocusRequest; }
    void requestLabelFocus();
    // Asks the range field to hand over a half-typed range, as Return or leaving it would, so
    // that a command reading the range sees what was typed. Commands call it first.
    void commitRangeEdit();

    // --- Sheet inputs ----------------------------------------------------------------------
    const std::string& portsInput() const { return m_portsInput; }
    void setPortsInput(std::string ports);
    bool fetchBanners() const { return m_fetchBanners; }
    void setFetchBanners(bool fetch);
    const std::set<Uuid>& portScanTargets() const { return m_portScanTargets; }
    ExportFormat exportFormat() const { return m_exportFormat; }
    void setExportFormat(ExportFormat format);
    bool exportVisibleOnly() const { return m_exportVisibleOnly; }
    void setExportVisibleOnly(bool visibleOnly);
    const std::string& subnetInput() const { return m_subnetInput; }
    void setSubnetInput(std::string subnet);

    // --- Sorting ---------------------------------------------------------------------------
    // Applied to the controller's list at once.
    const SortChoice& sortChoice() const { return m_sortChoice; }
    void setSortChoice(SortChoice choice);
    // A click on a column header: the active column flips, another starts ascending.
    void toggleSort(SortKey key);

    // --- Language ---------------------------------------------------------------------------
    AppLanguage language() const { return m_language; }
    // Changes the language of the whole process and stores it.
    void setLanguage(AppLanguage language);

    // The host of the one selected identifier, hidden by a filter or not; null unless exactly
    // one identifier is selected and a host has it. It points into the host list: read it
    // before the next change of the list.
    const Host* inspectedHost() const;

    // --- Status line -----------------------------------------------------------------------
    // The transient message when one is shown, else the target error, else what the run is
    // doing, in the current language.
    std::string statusMessage() const;
    // The progress bar cannot show a fraction: name resolution, ports, banners, a port scan,
    // or a saved scan or a target list being read.
    bool isIndeterminate() const;
    // A run, or a saved scan or a target list being read: the progress bar and the status
    // line's spinner show.
    bool isBusy() const;
    const std::optional<std::string>& statusFlash() const { return m_statusFlash; }
    // Shows `message` in the status line for `duration`; a newer message replaces it and gets
    // its own full time. `isError` changes nothing shown.
    void flash(std::string message, bool isError = false,
               std::chrono::milliseconds duration = flashDuration);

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

    // --- Documents, imports and exports ----------------------------------------------------
    // Each shows its dialog; a cancelled dialog does nothing. Success is flashed, failure is
    // an alert, and a failure changes neither the results, the baseline nor the target list.
    void openSnapshotPanel();
    // Opens a saved scan (whatever its name); also for files dropped or named at launch. The
    // file is read and decoded on a worker thread and shown when done; until then the window
    // keeps the current results. What the user does meanwhile that the document would undo
    // (another open or import, a range, a scan or a port scan) stops the read, and the status
    // line says so.
    void open(const std::filesystem::path& file);
    // The saved scan being read, until it is shown or its failure is an alert.
    const std::optional<std::filesystem::path>& openingFile() const;
    // Imports a target list (from the dialog or a drop), read on a worker thread like a saved
    // scan; another open or import, a range or a scan the user starts meanwhile stops it.
    void importTargets(const std::filesystem::path& file);
    // The target list being read, until it is installed or its failure is an alert.
    const std::optional<std::filesystem::path>& importingFile() const;
    // Makes a saved scan the baseline of the comparison. Read on a worker thread like an open:
    // the baseline in place stays until it lands. A newer comparison or an open overtakes it,
    // and what stops an open stops it too.
    void compare(const std::filesystem::path& file);
    // The saved scan being read as the baseline, until it is set or its failure is an alert.
    const std::optional<std::filesystem::path>& comparingFile() const;
    // Stops a saved scan, a baseline or a target list still being read, which would undo what
    // the user has just done to the range, and says so in the status line.
    void cancelPendingReads();
    // No file reader has a worker left: every read has ended and freed what it found, apart
    // from a latest outcome that waits to land.
    bool fileReadersIdle() const;
    // Nothing without hosts. The file is replaced in one step or left whole.
    void saveSnapshotPanel();
    void compareSnapshotPanel();
    void importTargetsPanel();
    // The shown hosts in list order, or every alive host in stored order.
    std::vector<ExportService::Row> exportRows(bool visibleOnly) const;
    Result<std::string, std::string> exportText(ExportFormat format, bool visibleOnly) const;
    // The export sheet's buttons, with exportFormat and exportVisibleOnly; success closes it.
    void copyExport();
    void saveExport();

    // Copies what Bonjour knows into the alive hosts (while observing, into those whose
    // Bonjour information may have changed since the last time).
    void syncBonjour();

    // A saved scan's date in messages, in the current language; any year 0000-9999.
    static std::string formattedDocumentDate(std::chrono::sys_seconds date);

signals:
    void showSidebarChanged();
    void showInspectorChanged();
    void presentationChanged(AppModel::Presentation which);
    void renamingRangeChanged();
    void alertChanged();
    void searchFocusRequested();
    void labelFocusRequested();
    void rangeEditCommitRequested();
    void portsInputChanged();
    void fetchBannersChanged();
    void portScanTargetsChanged();
    void exportFormatChanged();
    void exportVisibleOnlyChanged();
    void subnetInputChanged();
    void sortChoiceChanged();
    void languageChanged();
    void statusFlashChanged();
    void statusMessageChanged();
    void isIndeterminateChanged();
    void openingFileChanged();
    void importingFileChanged();
    void comparingFileChanged();

private:
    void readPreferences();
    void startServices(const std::vector<std::string>& arguments, const Environment& environment);
    void connectStatusSources();
    // Failures of the preferences file become alerts, one at a time, worded when shown.
    void listenToPreferenceFailures();
    void showPreferencesNotice(const PreferencesNotice& notice);
    void showOpenedDocument(const std::filesystem::path& file, SavedScanReader::Outcome document);
    void showImportedTargets(Result<ImportedTargets, TargetFileParser::ParseError> imported);
    void showComparedDocument(Result<ScanSnapshot, std::string> document);
    void reportImport(const ImportSummary& summary);
    // Stops a saved scan or a target list still being read, which would undo what the user
    // has just done, and says so in the status line.
    void cancelPendingOpen();
    void cancelPendingImport();
    void cancelPendingComparison();
    // Stops a saved scan being opened and a baseline being read: what the user does next
    // stops both.
    void cancelPendingDocuments();
    // Keeps the hosts' Bonjour fields in step with the browser from now on.
    void observeBonjour();
    void setStatusFlash(std::optional<std::string> message);
    std::string runStateText() const;
    // The visible hosts that are selected, in list order.
    std::vector<Host> visibleSelectedHosts() const;

    std::shared_ptr<PreferencesStore> m_defaults;
    DesktopServices m_desktop;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerFactory> m_timers;
    std::unique_ptr<ScanController> m_scan;
    std::unique_ptr<MDNSDiscovery> m_mdns;
    std::unique_ptr<PingMonitor> m_monitor;
    std::unique_ptr<KettleUpdater> m_updater;
    HostActions m_hostActions;

    bool m_showSidebar = sidebarSetting.fallback;
    bool m_showInspector = inspectorSetting.fallback;
    std::set<Presentation> m_presented;
    std::optional<SavedRange> m_renamingRange;
    std::optional<Alert> m_alert;
    std::deque<PreferencesNotice> m_waitingNotices; // while another alert is up
    std::int64_t m_searchFocusRequest = 0;
    std::int64_t m_labelFocusRequest = 0;
    std::string m_portsInput;
    bool m_fetchBanners = true;
    std::set<Uuid> m_portScanTargets;
    ExportFormat m_exportFormat = ExportFormat::csv;
    bool m_exportVisibleOnly = true;
    std::string m_subnetInput;
    std::optional<std::string> m_statusFlash;
    std::unique_ptr<TimerHandle> m_flashTimer;
    SortChoice m_sortChoice;
    AppLanguage m_language = AppLanguage::system;
    std::unique_ptr<BonjourSync> m_bonjourSync;

    // Loads the vendor registry early; joined when the model goes.
    std::jthread m_vendorPreload;
    // Last, so their workers are joined before anything their outcomes reach goes.
    std::unique_ptr<SavedScanReader> m_documentReader;
    std::unique_ptr<LatestFileRead> m_targetReader;
    std::unique_ptr<LatestFileRead> m_baselineReader;
};

} // namespace quarry
