#pragma once

#include "app/model/automatic_rescan.h"
#include "app/model/device_labels.h"
#include "app/model/favourite_list.h"
#include "app/model/host_list_view.h"
#include "app/model/imported_targets.h"
#include "app/model/port_scan_status.h"
#include "app/model/run_progress.h"
#include "app/model/saved_scan.h"
#include "app/model/scan_comparison.h"
#include "app/model/scan_settings.h"
#include "app/model/unanswered_addresses.h"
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

// The current scan of the window: its run state, the merged host list and everything the views
// read about them; what the device list shows of the hosts is its list()'s. Lives on the main
// thread; every member is called there.
//
// A run's events are produced on the engine's thread and queued; a wake-up, at most once a frame
// (PacedWakeUp), brings a drain to the main thread, which folds what came since into `hosts` one
// at a time, in order. Every run (a discovery run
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
    // Whether a turn of the run's events is being folded into `hosts`: it ends with
    // eventsFolded.
    bool isFoldingEvents() const { return m_folding; }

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
    // In the order in which each address first reported. Addresses a run reported only as
    // unanswered (a bare `dead` record) are kept aside while the list hides them: they follow
    // these hosts, count in listedCount() and the saved scan, and become hosts of their own when
    // the list shows unanswered addresses or another host must come after them.
    const std::vector<Host>& hosts() const { return m_hosts; }
    // Every address listed, those kept aside included.
    std::size_t listedCount() const { return m_hosts.size() + m_unanswered.size(); }
    // A copy of the host listed under `ip` (the later one when two share it), or nothing. An
    // address kept aside gives its bare `dead` record, under a nil id.
    std::optional<Host> host(const std::string& ip) const;
    // The listed host with this id, or nothing; valid until the list next changes.
    const Host* findHost(const Uuid& id) const;
    int aliveCount() const { return m_aliveCount; }
    const std::set<Uuid>& selection() const { return m_selection; }
    void setSelection(std::set<Uuid> selection);
    // The selected hosts in list order.
    std::vector<Host> selectedHosts() const;

    // --- Port scan -------------------------------------------------------------------------
    // Probes `ports` on the hosts of `targetIds` (the selection when none), six hosts at a
    // time, then, with `fetchBanners`, reads a page title or SSH banner from those with a web
    // or SSH port open. Does nothing without a target or while a run is in progress.
    void runPortScan(std::vector<int> ports, bool fetchBanners,
                     std::optional<std::set<Uuid>> targetIds = std::nullopt);

    // --- Host operations -------------------------------------------------------------------
    // Re-probes one listed host and writes the result into it, found by its address: first
    // `scanning`, then `alive` with fresh timing, name, MAC, vendor and NetBIOS identity (ports
    // and title emptied for a later port scan), or `dead`. Any new run, stop or port scan drops
    // it. Several refreshes may be in flight at once.
    void refreshHost(const Uuid& id);
    void deleteHosts(const std::set<Uuid>& ids);
    // Sends one magic packet per MAC of these hosts (hosts without a MAC are left out);
    // wakeOnLANFinished reports the counts. Nothing at all when no host has a MAC.
    void runWakeOnLAN(const std::set<Uuid>& ids);
    // Copies what Bonjour says about each alive host into its services, Bonjour name and
    // model, writing only values that differ; a name or model is never cleared. Services a
    // reopened saved scan carries stay until the browser finds some at that host: no live
    // information is not news that they are gone.
    void applyBonjour(const std::function<DeviceInfo(const Host&)>& lookup);
    // The same for the hosts at these positions of hosts() only (ascending, each once).
    void applyBonjour(const std::function<DeviceInfo(const Host&)>& lookup,
                      const std::vector<std::size_t>& positions);
    // The positions of the hosts listed under these addresses, ascending.
    std::vector<std::size_t> positionsOf(const std::set<std::string>& addresses) const;

    // --- The list's view state ---------------------------------------------------------------
    // What the device list shows of hosts(): filters, search, order and the shown list.
    HostListView& list() { return m_list; }
    const HostListView& list() const { return m_list; }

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

    // --- Saved scans, comparison and target import (scan_controller_comparison.cpp) --------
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
    void selectionChanged();
    // Fine-grained changes of `hosts` for the table, one per host.
    void hostAppended(int index);
    void hostUpdated(int index);
    void hostsReset();
    // `hosts` changed: once after each of the signals above, or once for a whole batch of them
    // (one Bonjour synchronisation; a run's events drained in one turn, or in several turns of
    // one frame), after its last one.
    void hostsChanged();
    // A turn of the run's events has been folded into `hosts` and its changes announced (those
    // of a backlog drained over several turns of one frame, at its last turn).
    void eventsFolded();
    void wakeOnLANFinished(int sent, int failed);
    void snapshotURLChanged();

private:
    using Generation = std::uint64_t;
    using ShownListChange = HostListView::ShownListChange;

    // --- Run -------------------------------------------------------------------------------
    void startStream(ScanStream stream);
    // The next turn of a drain that stopped at its time budget.
    void postConsume(Generation token);
    void consume(Generation token);
    // True when it stopped at its time budget with events left, and posted the next turn.
    bool drain(Generation token);
    void handle(const ScanEvent& event);
    void handleHost(const Host& host);
    // Keeps a bare `dead` record of a new address aside while the list hides such hosts.
    bool keptAside(const Host& host);
    // Makes a host of every address kept aside, at the end of the list.
    void listUnanswered();
    // Drops the addresses kept aside, with the list they followed.
    void forgetUnanswered();
    // hosts() followed by the addresses kept aside, as records.
    std::vector<Host> listedHosts() const;
    void streamEnded(Generation token);
    void finishRun();
    void retireStream();
    void reapRetiredStreams();

    // --- Hosts -----------------------------------------------------------------------------
    // Every write of `hosts` goes through these three: they keep the indexes, the counts, the
    // shown list and the signals in step.
    void appendHost(Host host);
    void updateHost(int index, Host host);
    // The shown list's own sorter makes the keys: texts it collated before are not collated
    // again.
    void replaceHosts(std::vector<Host> hosts);
    // With the hosts' sort keys and index made beforehand.
    void replaceHosts(SavedScan::RestoredHosts restored);
    // Counts, index (unless `indexed`) and signals of a host list replaced as a whole.
    void afterHostsReplaced(bool indexed = false);
    void rebuildIndex();
    void countStatus(const Host& host, int sign);
    // The change signals of hosts now, or at the end of the running batch.
    void hostsTouched(ShownListChange change);
    // Sends the change signals of the hosts changed since they were last sent, if any.
    void announceHostChanges();
    // Holds the change signals of hosts back until the outermost batch ends, then sends them
    // once if anything changed: listeners that look at the whole list run once per batch, not
    // once per host.
    class HostBatch {
    public:
        explicit HostBatch(ScanController& controller) : m_controller(controller) {
            ++m_controller.m_hostBatchDepth;
        }
        ~HostBatch() {
            if (--m_controller.m_hostBatchDepth == 0 && !m_carriedOver) {
                m_controller.announceHostChanges();
            }
        }
        HostBatch(const HostBatch&) = delete;
        HostBatch& operator=(const HostBatch&) = delete;
        // Its changes are sent with those of the next batch instead.
        void carryOver() { m_carriedOver = true; }

    private:
        ScanController& m_controller;
        bool m_carriedOver = false;
    };

    // --- Saved scans (scan_controller_comparison.cpp) ---------------------------------------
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
    // One alive host's Bonjour fields (applyBonjour).
    void applyDeviceInfo(std::size_t index, const DeviceInfo& info);

    // The position of the host with `id`, looked up through its address first.
    std::optional<int> indexOf(const Uuid& id, const std::string& ip) const;

    Operations m_operations;
    HostOperations m_hostOperations;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerFactory> m_timers;

    Generation m_generation = 0;
    std::set<Uuid> m_selection;
    std::vector<Host> m_hosts;
    std::unordered_map<std::string, int> m_indexByIP;
    std::unordered_map<Uuid, int> m_indexById;
    // Unanswered addresses not yet in m_hosts; they follow its last host.
    UnansweredAddresses m_unanswered;
    // Hosts of a reopened saved scan whose services came from the document, not the browser.
    std::unordered_set<Uuid> m_savedServices;
    int m_aliveCount = 0;
    int m_deadCount = 0;
    int m_hostBatchDepth = 0;
    // The strongest change of hosts not yet announced, and when hosts were last announced.
    std::optional<ShownListChange> m_unannouncedHostChange;
    std::chrono::steady_clock::time_point m_hostsAnnouncedAt;
    ScanSettings m_settings{[this] { return m_progress.state().isScanning(); }};
    RunProgress m_progress{m_clock, m_timers, [this] { return m_settings.hasTargets(); }};

    // Wakes the main thread for the running stream's events, and drains them for the run of the
    // moment: a stopped run's stream is retired, so a late wake-up of it drains nothing of it.
    PacedWakeUp m_wakeUp{[this] { consume(m_generation); }, m_clock, m_timers};
    // Whether consume() is folding events in: changes of hosts are followed at its end.
    bool m_folding = false;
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

    // Labels, favourites and the list's view state, which reads m_hosts and m_labels.
    DeviceLabels m_labels;
    FavouriteList m_favourites;
    HostListView m_list{m_hosts, m_labels, [this] { listUnanswered(); }};
    // Saved scans and comparison; the comparison reads m_hosts.
    std::optional<std::filesystem::path> m_snapshotURL;
    ScanComparison m_comparison{m_hosts};
};

} // namespace quarry
