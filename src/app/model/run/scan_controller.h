#pragma once

#include "app/model/comparison/scan_comparison.h"
#include "app/model/hosts/saved_scan.h"
#include "app/model/hosts/scan_hosts.h"
#include "app/model/list/host_list_view.h"
#include "app/model/run/automatic_rescan.h"
#include "app/model/run/imported_targets.h"
#include "app/model/run/port_scan_status.h"
#include "app/model/run/run_progress.h"
#include "app/model/run/scan_settings.h"
#include "app/model/stored/device_labels.h"
#include "app/model/stored/favourite_list.h"
#include "app/platform/clock.h"
#include "app/platform/host_operations.h"
#include "app/platform/paced_wake_up.h"
#include "app/platform/scan_operations.h"
#include "app/platform/timer_factory.h"
#include "core/discovery/scan_stream.h"
#include "core/model/host.h"
#include "core/model/mac_address.h"
#include "core/model/persisted_store.h"
#include "core/model/rescan_interval.h"
#include "core/model/scan_event.h"
#include "core/model/scan_profile.h"
#include "core/model/uuid.h"
#include "core/report/scan_snapshot.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace quarry {

struct DeviceInfo;

// The current scan of the window: its run and the merged host list. How far the run has got is
// its progress()'s, the hosts and their selection its hosts()', what the device list shows of
// them its list()'s. Lives on the main thread; every member is called there.
//
// A run's events are produced on the engine's thread and queued; a wake-up, at most once a frame
// (PacedWakeUp), brings a drain to the main thread, which folds what came since into the hosts
// one at a time, in order. Every run (a discovery run
// or a port scan) has a generation token; start(), stop() and a port scan replace it, and every
// late event, probe result or timer of an older run compares its token and is dropped.
class ScanController : public QObject {
    Q_OBJECT

public:
    using Operations = ScanOperations;

    explicit ScanController(Operations operations = {},
                            std::shared_ptr<Clock> clock = Clock::system(),
                            std::shared_ptr<TimerFactory> timers = TimerFactory::qt(),
                            QObject* parent = nullptr);
    ScanController(Operations operations, HostOperations hostOperations,
                   std::shared_ptr<Clock> clock = Clock::system(),
                   std::shared_ptr<TimerFactory> timers = TimerFactory::qt(),
                   QObject* parent = nullptr);
    ~ScanController() override;

    // --- Run -------------------------------------------------------------------------------
    // Starts a run over the settings' targets with their profile; does nothing while a run is
    // in progress. A target error only sets the progress's lastError.
    void start();
    // Stops whatever runs (discovery, port scan, pending rescan); hosts and warnings stay.
    void stop();
    // The run's state, phase, time, error, warnings and progress, and the port pass's.
    RunProgress& progress() { return m_progress; }
    const RunProgress& progress() const { return m_progress; }

    // --- Run settings ----------------------------------------------------------------------
    // The targets, profile and rescan interval of the next run. A change of targets is a change
    // of canStart; any setting of the rescan interval, changed or not, drops a pending rescan
    // and, after a finished run, arms a new one counted from now.
    ScanSettings& settings() { return m_settings; }
    const ScanSettings& settings() const { return m_settings; }
    // The pending automatic rescan: armed when a run finishes, dropped by a new run or a stop.
    const AutomaticRescan& rescan() const { return m_rescan; }

    // --- Preferences (scan_controller_preferences.cpp) -------------------------------------
    // Follows what `store` holds now (the settings', the list's, the labels and the favourites)
    // and writes them there from now on. Without it there are no labels or favourites at first,
    // and changes are followed and written nowhere.
    void usePreferences(std::shared_ptr<PreferencesStore> store);

    // --- Hosts and selection ---------------------------------------------------------------
    // The hosts listed, which of them are selected, and the signals of their changes.
    ScanHosts& hosts() { return m_scanHosts; }
    const ScanHosts& hosts() const { return m_scanHosts; }

    // --- Port scan -------------------------------------------------------------------------
    // Probes `ports` on the hosts at the positions of `targets` (the selection when none), six
    // hosts at a time, then, with `fetchBanners`, reads a page title or SSH banner from those
    // with a web or SSH port open. Does nothing without a target or while a run is in progress.
    void runPortScan(std::vector<int> ports, bool fetchBanners,
                     std::optional<SelectedPositions> targets = std::nullopt);
    // The same for the listed hosts with these ids.
    void runPortScan(std::vector<int> ports, bool fetchBanners, const std::set<Uuid>& targetIds);

    // --- Host operations -------------------------------------------------------------------
    // Re-probes one listed host and writes the result into it, found by its address: first
    // `scanning`, then `alive` with fresh timing, name, MAC, vendor and NetBIOS identity (ports
    // and title emptied for a later port scan), or `dead`. Any new run, stop or port scan drops
    // it. Several refreshes may be in flight at once.
    void refreshHost(const Uuid& id);
    // Takes hosts out of the list, and out of the selection.
    void deleteHosts(const std::set<Uuid>& ids);
    void deleteSelectedHosts();
    // Sends one magic packet per MAC of these hosts (hosts without a MAC are left out);
    // wakeOnLANFinished reports the counts. Nothing at all when no host has a MAC.
    void runWakeOnLAN(const std::set<Uuid>& ids);
    void wakeSelectedHosts();
    // Copies what Bonjour says about each alive host into its services, Bonjour name and
    // model, writing only values that differ; a name or model is never cleared. Services a
    // reopened saved scan carries stay until the browser finds some at that host: no live
    // information is not news that they are gone.
    void applyBonjour(const std::function<DeviceInfo(const Host&)>& lookup);
    // The same for the hosts at these positions of hosts() only (ascending, each once).
    void applyBonjour(const std::function<DeviceInfo(const Host&)>& lookup,
                      const std::vector<std::size_t>& positions);

    // --- The list's view state ---------------------------------------------------------------
    // What the device list shows of hosts(): filters, search, order and the shown list.
    HostListView& list() { return m_scanHosts.list(); }
    const HostListView& list() const { return m_scanHosts.list(); }

    // --- Labels and favourite ranges ------------------------------------------------------
    // Both are read from the preferences when the controller is made. A change of labels is a
    // change of what the list shows (HostListView::filteredHostsChanged).
    DeviceLabels& labels() { return m_labels; }
    const DeviceLabels& labels() const { return m_labels; }
    FavouriteList& favourites() { return m_favourites; }
    const FavouriteList& favourites() const { return m_favourites; }
    // Fills an empty range field, when no target list is imported, with the default
    // interface's subnet (read, never scanned).
    void detectDefaultSubnetIfNeeded();

    // --- Saved scans, comparison and target import (scan_controller_files.cpp) -------------
    // The file of the saved scan on display; nothing for a live scan.
    const std::optional<std::filesystem::path>& snapshotURL() const { return m_snapshotURL; }
    // Shows a saved scan in place of the current one: stops what runs, drops an imported list,
    // takes the document's range and hosts (new ids, vendor information marked as saved) and
    // adds its labels that the user does not have. The comparison stays and follows it.
    // Returns the number of the document's labels not taken: too long, or too many
    // (HostLabels::mergeMissing).
    int applySnapshot(const ScanSnapshot& snapshot,
                      std::optional<std::filesystem::path> from = std::nullopt);
    // The same for a document whose hosts were restored beforehand, off the main thread
    // (SavedScan::restoredHostsWithKeys): they are shown, the document's host list is not read.
    int applySnapshot(const ScanSnapshot& snapshot, SavedScan::RestoredHosts restored,
                      std::optional<std::filesystem::path> from);
    // A document of every listed host and their labels.
    ScanSnapshot makeSnapshot() const;
    // The comparison with a saved scan. A run drops its diff and compares again at its end; a
    // reopened scan or a removal of hosts compares again at once.
    ScanComparison& comparison() { return m_comparison; }
    const ScanComparison& comparison() const { return m_comparison; }
    // Reads a target list that replaces the range until cleared. On failure nothing changes:
    // the previous list and lastError stay.
    Result<ImportSummary, TargetFileParser::ParseError>
    loadImportedFile(const std::filesystem::path& file);
    // Installs a list read already (ImportedTargets::load) and clears lastError.
    ImportSummary useImportedTargets(ImportedTargets targets);

signals:
    void wakeOnLANFinished(int sent, int failed);
    void snapshotURLChanged();

private:
    using Generation = std::uint64_t;

    // --- Run -------------------------------------------------------------------------------
    void startStream(ScanStream stream);
    // The next turn of a drain that stopped at its time budget.
    void postConsume(Generation token);
    void consume(Generation token);
    // True when it stopped at its time budget with events left, and posted the next turn.
    bool drain(Generation token);
    void handle(const ScanEvent& event);
    void streamEnded(Generation token);
    void finishRun();
    void retireStream();
    void reapRetiredStreams();

    // --- Saved scans (scan_controller_files.cpp) -------------------------------------------
    // A run starts: the comparison's diff and the shown file are dropped.
    void clearComparisonForRun();
    void setSnapshotURL(std::optional<std::filesystem::path> url);

    // --- Automatic rescan ------------------------------------------------------------------
    // The rescan interval was set: drops a pending rescan and, after a finished run, arms one.
    void rearmRescan();
    // Arms the rescan of the run that just finished.
    void scheduleRescan();
    void rescanFired(Generation token);

    // --- Port scan -------------------------------------------------------------------------
    // What the controller keeps of the running port pass.
    struct RunningPass {
        Generation token = 0;
        std::unordered_set<Uuid> targetIds;
        bool fetchBanners = false;
        bool bannerStage = false;
        int completed = 0;
        int total = 0;
        int failures = 0;
    };
    void executePortScan(std::vector<PortPass::Target> targets, Operations::Ports ports,
                         bool fetchBanners, Generation token);
    // Whether the pass of `token` is still the one that runs: a slot connected to a signal the
    // pass emits may have stopped or replaced it.
    bool isRunningPass(Generation token) const;
    void portsFound(const OpenPortsEvent& found);
    void bannerRead(const BannerEvent& read);
    // The stream of the running pass's stage has ended.
    void portStageEnded();
    void startBannerPass();
    void finishBannerPass();
    void endPortPassAndFinish(Generation token);
    void endPortPass();
    // --- Host operations -------------------------------------------------------------------
    void refreshDone(Generation token, const std::string& ip, const Host& record);
    // Stops the engine work of every refresh in flight.
    void dropRefreshes();
    // The hosts at these ascending positions, each given once.
    void deleteHostsAt(const std::vector<std::size_t>& positions);
    void wakeHostsAt(const std::vector<std::size_t>& positions);
    // One alive host's Bonjour fields (applyBonjour).
    void applyDeviceInfo(std::size_t index, const DeviceInfo& info);

    Operations m_operations;
    HostOperations m_hostOperations;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerFactory> m_timers;

    Generation m_generation = 0;
    // Labels and favourites; the hosts' list of what is shown reads the labels.
    DeviceLabels m_labels;
    FavouriteList m_favourites;
    ScanHosts m_scanHosts{m_labels};
    // Hosts of a reopened saved scan whose services came from the document, not the browser.
    std::unordered_set<Uuid> m_savedServices;
    ScanSettings m_settings{[this] { return m_progress.state().isScanning(); }};
    RunProgress m_progress{m_clock, m_timers, [this] { return m_settings.hasTargets(); }};

    // Wakes the main thread for the running stream's events, and drains them for the run of the
    // moment: a stopped run's stream is retired, so a late wake-up of it drains nothing of it.
    PacedWakeUp m_wakeUp{[this] { consume(m_generation); }, m_clock, m_timers};
    // The running stream (a discovery run or a stage of a port pass), and events taken from it
    // but not yet handled.
    std::unique_ptr<ScanStream> m_scanStream;
    std::deque<ScanEvent> m_pendingEvents;
    ScanProfile m_runProfile = ScanProfile::standard;
    // Streams of stopped runs, kept until their thread has ended so that stop() never waits.
    std::vector<std::unique_ptr<ScanStream>> m_retiredStreams;
    // The running port pass (of a manual port scan or a deep run); the stream of its stage is
    // m_scanStream.
    std::optional<RunningPass> m_portPass;
    // The stop source of the engine work of the refreshes in flight.
    std::stop_source m_refreshStop;
    AutomaticRescan m_rescan{m_clock, m_timers};

    // Saved scans and comparison; the comparison reads the hosts.
    std::optional<std::filesystem::path> m_snapshotURL;
    ScanComparison m_comparison{m_scanHosts};
};

} // namespace quarry
