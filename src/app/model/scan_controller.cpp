#include "app/model/scan_controller.h"
#include "app/platform/freed_memory.h"

#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/probes/port_scanner.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace quarry {

namespace {

// How long one drain may hold the main thread before it yields to the event loop (the rest of
// the frame is left for painting).
constexpr auto kDrainBudget = std::chrono::milliseconds(2);
constexpr std::size_t kDrainBatch = 256;

// Whether `host` says no more than that its address did not answer, and its address reads back
// as written: only such records can be kept as an address.
std::optional<std::uint32_t> bareUnansweredAddress(const Host& host) {
    if (host.status != Host::Status::dead) {
        return std::nullopt;
    }
    const auto address = IPv4::uint32(host.ip);
    if (!address) {
        return std::nullopt;
    }
    static const Host blank = UnansweredEvent::record(0);
    Host bare = blank;
    bare.id = host.id;
    bare.ip = host.ip;
    if (host != bare || IPv4::string(*address) != host.ip) {
        return std::nullopt;
    }
    return address;
}

} // namespace

ScanController::ScanController(Operations operations, std::shared_ptr<Clock> clock,
                               std::shared_ptr<TimerFactory> timers, QObject* parent)
    : ScanController(std::move(operations), HostOperations{}, std::move(clock), std::move(timers),
                     parent) {}

ScanController::ScanController(Operations operations, HostOperations hostOperations,
                               std::shared_ptr<Clock> clock, std::shared_ptr<TimerFactory> timers,
                               QObject* parent)
    : QObject(parent), m_operations(std::move(operations)),
      m_hostOperations(std::move(hostOperations)), m_clock(std::move(clock)),
      m_timers(std::move(timers)) {
    // Before any view: each is followed once the settings' own signal has reached everyone.
    connect(&m_settings, &ScanSettings::targetsChanged, &m_progress, &RunProgress::canStartChanged);
    connect(&m_settings, &ScanSettings::rescanIntervalApplied, this, &ScanController::rearmRescan);
}

ScanController::~ScanController() {
    // Wake-ups of the runs' threads post to this object: end them before it goes.
    m_scanStream.reset();
    m_retiredStreams.clear();
    endPortPass();
    dropRefreshes();
}

// --- Run -----------------------------------------------------------------------------------

void ScanController::start() {
    if (m_progress.state().isScanning()) {
        return;
    }
    auto targets = m_settings.resolveTargets();
    if (const auto* error = std::get_if<ScanSettings::TargetError>(&targets)) {
        m_progress.setLastError(error->message);
        return;
    }
    auto addresses = std::get<std::vector<std::string>>(std::move(targets));
    const auto n = static_cast<std::int64_t>(addresses.size());
    // A typed range was counted before its duplicates went; an imported list is counted here.
    if (n > kMaxScanAddresses) {
        const auto count = std::to_string(n);
        m_progress.setLastError(
            L("Liste trop grande (" + count + " adresses). Réduisez-la ou scindez-la.",
              "List too large (" + count + " addresses). Narrow or split it."));
        return;
    }

    stop();
    ++m_generation; // what the last run posted is stale from here

    m_progress.setPhase(ScanPhase::discovery);
    setSelection({});
    m_progress.setLastError(std::nullopt);
    forgetUnanswered();
    replaceHosts(std::vector<Host>{});
    m_savedServices.clear();
    m_progress.clearWarnings();
    clearComparisonForRun();
    m_rescan.cancel();
    m_progress.markStart();
    m_progress.setElapsed(0);
    m_progress.setLastDuration(std::nullopt);
    m_progress.setState(RunProgress::State::scanning(0, static_cast<int>(n)));
    m_progress.startElapsedTimer();
    // Growing the list or the index in mid-run would move every host at once, in one long
    // stall of the window; the room is only address space until hosts arrive.
    m_hosts.reserve(static_cast<std::size_t>(n));
    m_indexByIP.reserve(static_cast<std::size_t>(n));
    m_indexById.reserve(static_cast<std::size_t>(n));

    // The profile is read once: changing it during the run changes only the next one.
    const ScanProfile profile = m_settings.profile();
    m_runProfile = profile;
    startStream(m_operations.scan(std::move(addresses), profile));
}

void ScanController::startStream(ScanStream stream) {
    m_scanStream = std::make_unique<ScanStream>(std::move(stream));
    m_pendingEvents.clear();
    // Runs on the run's thread. The controller ends every stream before it goes.
    m_scanStream->setWakeUp([this] { m_wakeUp.wake(); });
}

void ScanController::postConsume(Generation token) {
    QMetaObject::invokeMethod(
        this, [this, token] { consume(token); }, Qt::QueuedConnection);
}

void ScanController::consume(Generation token) {
    bool carriedOver = false;
    m_folding = true;
    {
        HostBatch batch(*this);
        const bool backlog = drain(token);
        // The changes of a backlog drained over several turns are announced at most once a
        // frame (the views' frame), the last turn's always.
        if (backlog &&
            std::chrono::steady_clock::now() - m_hostsAnnouncedAt < m_timers->frameInterval()) {
            batch.carryOver(); // nothing would be drawn of them before the next turn's
            carriedOver = true;
        }
    }
    if (token == m_generation && m_scanStream && m_pendingEvents.empty() && m_scanStream->atEnd()) {
        streamEnded(token);
    }
    m_folding = false;
    if (!carriedOver) {
        emit eventsFolded();
    }
}

bool ScanController::drain(Generation token) {
    if (token != m_generation || !m_scanStream) {
        return false;
    }
    // Events are taken in small batches and handled one at a time until the frame's budget is
    // spent; whatever is left waits for the next turn of the event loop, so that a flood of
    // events never holds the window.
    const auto deadline = std::chrono::steady_clock::now() + kDrainBudget;
    bool queueEmptied = false;
    // Only the last progress count of a turn is shown; it goes before any other event, in order.
    std::optional<ProgressEvent> progress;
    const auto showProgress = [&] {
        if (progress && token == m_generation) {
            m_progress.setState(RunProgress::State::scanning(progress->scanned, progress->total));
            m_progress.updateElapsed();
        }
        progress.reset();
        return token == m_generation;
    };
    for (;;) {
        if (m_pendingEvents.empty()) {
            if (queueEmptied) {
                showProgress();
                return false; // the next event to arrive wakes us again
            }
            auto batch = m_scanStream->takeAvailable(kDrainBatch);
            queueEmptied = batch.size() < kDrainBatch;
            for (auto& event : batch) {
                m_pendingEvents.push_back(std::move(event));
            }
            continue;
        }
        const ScanEvent event = std::move(m_pendingEvents.front());
        m_pendingEvents.pop_front();
        if (const auto* count = std::get_if<ProgressEvent>(&event)) {
            progress = *count;
        } else if (showProgress()) {
            handle(event);
        }
        // A slot connected to a change signal may have stopped or replaced the run.
        if (token != m_generation) {
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline &&
            (!m_pendingEvents.empty() || !queueEmptied)) {
            if (!showProgress()) {
                return false;
            }
            postConsume(token);
            return true;
        }
    }
}

void ScanController::handle(const ScanEvent& event) {
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, PhaseEvent>) {
                m_progress.setPhase(e.phase);
            } else if constexpr (std::is_same_v<E, ProgressEvent>) {
                m_progress.setState(RunProgress::State::scanning(e.scanned, e.total));
            } else if constexpr (std::is_same_v<E, HostEvent>) {
                handleHost(e.host);
            } else if constexpr (std::is_same_v<E, UnansweredEvent>) {
                for (const std::uint32_t address : e.addresses) {
                    handleHost(UnansweredEvent::record(address));
                }
            } else if constexpr (std::is_same_v<E, WarningEvent>) {
                m_progress.mergeWarning(e.warning);
            } else if constexpr (std::is_same_v<E, OpenPortsEvent>) {
                portsFound(e);
            } else if constexpr (std::is_same_v<E, BannerEvent>) {
                bannerRead(e);
            }
            // The sweep summary changes nothing, and the run ends with its stream, not at done.
        },
        event);
}

void ScanController::handleHost(const Host& host) {
    if (const auto found = m_indexByIP.find(host.ip); found != m_indexByIP.end()) {
        updateHost(found->second, m_hosts[static_cast<std::size_t>(found->second)].merged(host));
        return;
    }
    if (keptAside(host)) {
        return;
    }
    // A host after the addresses kept aside, or news of one of them: the list needs them.
    listUnanswered();
    if (const auto found = m_indexByIP.find(host.ip); found != m_indexByIP.end()) {
        updateHost(found->second, m_hosts[static_cast<std::size_t>(found->second)].merged(host));
        return;
    }
    appendHost(host);
}

bool ScanController::keptAside(const Host& host) {
    if (m_list.showDeadHosts()) {
        return false;
    }
    const auto address = bareUnansweredAddress(host);
    if (!address) {
        return false;
    }
    // Again for an address already kept: merging a bare record into one changes nothing.
    if (m_unanswered.insert(*address)) {
        hostsTouched(ShownListChange::hostsEdited);
    }
    return true;
}

void ScanController::listUnanswered() {
    if (m_unanswered.empty()) {
        return;
    }
    const HostBatch batch(*this);
    const UnansweredAddresses unanswered = std::exchange(m_unanswered, {});
    m_hosts.reserve(m_hosts.size() + unanswered.size());
    unanswered.forEach(
        [this](std::uint32_t address) { appendHost(UnansweredEvent::record(address)); });
}

void ScanController::forgetUnanswered() {
    if (m_unanswered.empty()) {
        return;
    }
    m_unanswered = {};
    hostsTouched(ShownListChange::hostsEdited);
}

std::vector<Host> ScanController::listedHosts() const {
    std::vector<Host> listed;
    listed.reserve(listedCount());
    listed.insert(listed.end(), m_hosts.begin(), m_hosts.end());
    m_unanswered.forEach(
        [&listed](std::uint32_t address) { listed.push_back(UnansweredEvent::record(address)); });
    return listed;
}

void ScanController::streamEnded(Generation token) {
    retireStream();
    if (m_portPass) {
        portStageEnded();
        return;
    }
    if (!autoPortScan(m_runProfile)) {
        finishRun();
        return;
    }
    std::vector<PortPass::Target> alive;
    for (const auto& host : m_hosts) {
        if (host.status == Host::Status::alive) {
            alive.push_back({host.id, host.ip});
        }
    }
    m_progress.setPortScanInProgress(true);
    m_progress.setPortScanProgress({0, static_cast<int>(alive.size())});
    executePortScan(std::move(alive),
                    std::make_shared<const std::vector<int>>(PortScanner::commonPorts()), true,
                    token);
}

void ScanController::finishRun() {
    m_progress.updateElapsed();
    m_progress.stopElapsedTimer();
    m_progress.setPortScanInProgress(false);
    retireStream();
    endPortPass();
    if (m_progress.state().isScanning()) {
        m_progress.setState(
            RunProgress::State::done(m_progress.state().scanned, m_progress.state().total));
    }
    m_progress.setLastDuration(m_progress.elapsed());
    m_comparison.recompute();
    scheduleRescan();
    FreedMemory::giveBack();
}

void ScanController::stop() {
    ++m_generation;
    retireStream();
    endPortPass();
    dropRefreshes();
    m_progress.setPortScanInProgress(false);
    if (m_progress.state().isScanning()) {
        m_progress.updateElapsed();
    }
    m_progress.stopElapsedTimer();
    m_rescan.cancel();
    if (m_progress.state().isScanning()) {
        m_progress.setState(
            RunProgress::State::stopped(m_progress.state().scanned, m_progress.state().total));
        m_progress.setLastDuration(m_progress.elapsed());
        FreedMemory::giveBack();
    }
}

void ScanController::retireStream() {
    m_pendingEvents.clear();
    if (!m_scanStream) {
        return;
    }
    // Joining the run's thread here could hold the main thread until the run reaches its next
    // checkpoint. Ask it to stop, and let it go once its queue has ended.
    m_scanStream->cancel();
    m_scanStream->setWakeUp([this] {
        QMetaObject::invokeMethod(this, &ScanController::reapRetiredStreams, Qt::QueuedConnection);
    });
    m_retiredStreams.push_back(std::move(m_scanStream));
}

void ScanController::reapRetiredStreams() {
    std::erase_if(m_retiredStreams, [](const std::unique_ptr<ScanStream>& stream) {
        stream->takeAvailable(); // a stopped run's late events go nowhere
        return stream->atEnd();
    });
}

void ScanController::detectDefaultSubnetIfNeeded() {
    if (!m_settings.rangeInput().empty() || m_settings.importedTargets()) {
        return;
    }
    if (auto subnet = m_hostOperations.defaultSubnet()) {
        m_settings.setRangeInput(std::move(*subnet));
    }
}

// --- Hosts ---------------------------------------------------------------------------------

std::optional<Host> ScanController::host(const std::string& ip) const {
    if (const auto found = m_indexByIP.find(ip); found != m_indexByIP.end()) {
        return m_hosts[static_cast<std::size_t>(found->second)];
    }
    const auto address = IPv4::uint32(ip);
    if (!address || !m_unanswered.contains(*address) || IPv4::string(*address) != ip) {
        return std::nullopt;
    }
    Host record = UnansweredEvent::record(*address);
    record.id = Uuid();
    return record;
}

const Host* ScanController::findHost(const Uuid& id) const {
    const auto found = m_indexById.find(id);
    return found == m_indexById.end() ? nullptr : &m_hosts[static_cast<std::size_t>(found->second)];
}

std::vector<Host> ScanController::selectedHosts() const {
    std::vector<Host> selected;
    for (const auto& host : m_hosts) {
        if (m_selection.contains(host.id)) {
            selected.push_back(host);
        }
    }
    return selected;
}

void ScanController::appendHost(Host host) {
    const int index = static_cast<int>(m_hosts.size());
    m_indexByIP[host.ip] = index;
    m_indexById[host.id] = index;
    countStatus(host, +1);
    m_hosts.push_back(std::move(host));
    m_list.hostAppended(m_hosts.size() - 1);
    emit hostAppended(index);
    hostsTouched(ShownListChange::hostsEdited);
}

void ScanController::updateHost(int index, Host host) {
    auto& slot = m_hosts[static_cast<std::size_t>(index)];
    countStatus(slot, -1);
    countStatus(host, +1);
    if (host.id != slot.id) {
        m_indexById.erase(slot.id);
        m_indexById[host.id] = index;
    }
    slot = std::move(host);
    m_list.hostUpdated(static_cast<std::size_t>(index));
    emit hostUpdated(index);
    hostsTouched(ShownListChange::hostsEdited);
}

void ScanController::replaceHosts(std::vector<Host> hosts) {
    if (hosts.empty() && m_hosts.empty()) {
        return;
    }
    m_hosts = std::move(hosts);
    m_list.hostsReplaced();
    afterHostsReplaced();
}

void ScanController::replaceHosts(SavedScan::RestoredHosts restored) {
    if (restored.hosts.empty() && m_hosts.empty()) {
        return;
    }
    m_hosts = std::move(restored.hosts);
    m_list.hostsReplaced(std::move(restored.keys), std::move(restored.shown));
    m_indexByIP = std::move(restored.indexByIP);
    m_indexById = std::move(restored.indexById);
    afterHostsReplaced(/*indexed=*/true);
}

void ScanController::afterHostsReplaced(bool indexed) {
    m_aliveCount = 0;
    m_deadCount = 0;
    for (const Host& host : m_hosts) {
        countStatus(host, +1);
    }
    if (!indexed) {
        rebuildIndex();
    }
    emit hostsReset();
    hostsTouched(ShownListChange::hostsReplaced);
}

void ScanController::countStatus(const Host& host, int sign) {
    m_aliveCount += sign * (host.status == Host::Status::alive);
    m_deadCount += sign * (host.status == Host::Status::dead);
}

void ScanController::hostsTouched(ShownListChange change) {
    m_unannouncedHostChange = std::max(m_unannouncedHostChange.value_or(change), change);
    if (m_hostBatchDepth == 0) {
        announceHostChanges();
    }
}

void ScanController::announceHostChanges() {
    if (!m_unannouncedHostChange) {
        return;
    }
    const ShownListChange change = *std::exchange(m_unannouncedHostChange, std::nullopt);
    m_hostsAnnouncedAt = std::chrono::steady_clock::now();
    m_list.hostsChanged(change);
    emit hostsChanged();
}

void ScanController::rebuildIndex() {
    m_indexByIP.clear();
    m_indexByIP.reserve(m_hosts.size());
    m_indexById.clear();
    m_indexById.reserve(m_hosts.size());
    for (std::size_t i = 0; i < m_hosts.size(); ++i) {
        m_indexByIP[m_hosts[i].ip] = static_cast<int>(i);
        m_indexById[m_hosts[i].id] = static_cast<int>(i);
    }
}

// --- Setters -------------------------------------------------------------------------------

void ScanController::setSelection(std::set<Uuid> selection) {
    if (selection == m_selection) {
        return;
    }
    m_selection = std::move(selection);
    emit selectionChanged();
}

} // namespace quarry
