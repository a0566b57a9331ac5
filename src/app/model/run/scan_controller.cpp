#include "app/model/run/scan_controller.h"
#include "app/platform/disposal.h"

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
    m_scanHosts.setSelection({});
    m_progress.setLastError(std::nullopt);
    m_scanHosts.forgetUnanswered();
    m_scanHosts.replace(std::vector<Host>{});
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
    m_scanHosts.reserve(static_cast<std::size_t>(n));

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
    m_scanHosts.beginFolding();
    {
        ScanHosts::Batch batch(m_scanHosts);
        const bool backlog = drain(token);
        // The changes of a backlog drained over several turns are announced at most once a
        // frame (the views' frame), the last turn's always.
        if (backlog && std::chrono::steady_clock::now() - m_scanHosts.announcedAt() <
                           m_timers->frameInterval()) {
            batch.carryOver(); // nothing would be drawn of them before the next turn's
            carriedOver = true;
        }
    }
    if (token == m_generation && m_scanStream && m_pendingEvents.empty() && m_scanStream->atEnd()) {
        streamEnded(token);
    }
    m_scanHosts.endFolding(/*announced=*/!carriedOver);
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
    // A plain value and a flag rather than an optional, which GCC 12 takes for uninitialised.
    ProgressEvent progress;
    bool progressWaits = false;
    const auto showProgress = [&] {
        if (progressWaits && token == m_generation) {
            m_progress.setState(RunProgress::State::scanning(progress.scanned, progress.total));
            m_progress.updateElapsed();
        }
        progressWaits = false;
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
            progressWaits = true;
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
                m_scanHosts.merge(e.host);
            } else if constexpr (std::is_same_v<E, UnansweredEvent>) {
                for (const std::uint32_t address : e.addresses) {
                    m_scanHosts.merge(UnansweredEvent::record(address));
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
    for (const auto& host : m_scanHosts.all()) {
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
    Disposal::background().giveBack();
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
        Disposal::background().giveBack();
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

} // namespace quarry
