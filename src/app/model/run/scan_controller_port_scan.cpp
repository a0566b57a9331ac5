#include "app/model/run/scan_controller.h"

#include <algorithm>

namespace quarry {

// A port pass runs as two of the engine's streams, drained like a discovery run: the probe
// stage over the targets, then, when asked, the banner stage over those of them that the list
// shows with a web or SSH port open once the probes have ended.

void ScanController::runPortScan(std::vector<int> ports, bool fetchBanners,
                                 const std::set<Uuid>& targetIds) {
    runPortScan(std::move(ports), fetchBanners,
                SelectedPositions(m_scanHosts.positionsOfIds(targetIds)));
}

void ScanController::runPortScan(std::vector<int> ports, bool fetchBanners,
                                 std::optional<SelectedPositions> chosen) {
    SelectedPositions positions = chosen ? std::move(*chosen) : m_scanHosts.selection();
    positions.keepBelow(m_scanHosts.all().size());
    std::vector<PortPass::Target> targets;
    targets.reserve(positions.size());
    positions.forEach([&](std::size_t position) {
        const Host& host = m_scanHosts.all()[position];
        targets.push_back({host.id, host.ip});
        return true;
    });
    if (targets.empty() || m_progress.state().isScanning()) {
        return;
    }
    stop();
    const Generation token = ++m_generation;
    const int all = static_cast<int>(m_scanHosts.all().size());
    m_progress.setState(RunProgress::State::scanning(all, all));
    m_progress.markStart();
    m_progress.setElapsed(0);
    m_progress.startElapsedTimer();
    m_progress.setPortScanInProgress(true);
    m_progress.setPortScanProgress({0, static_cast<int>(targets.size())});
    executePortScan(std::move(targets), std::make_shared<const std::vector<int>>(std::move(ports)),
                    fetchBanners, token);
}

void ScanController::executePortScan(std::vector<PortPass::Target> targets, Operations::Ports ports,
                                     bool fetchBanners, Generation token) {
    if (token != m_generation) {
        return;
    }
    m_progress.setPhase(ScanPhase::ports);
    if (token != m_generation) {
        return;
    }
    endPortPass();
    RunningPass pass;
    pass.token = token;
    pass.fetchBanners = fetchBanners;
    pass.total = static_cast<int>(targets.size());
    pass.targetIds.reserve(targets.size());
    for (const auto& target : targets) {
        pass.targetIds.insert(target.id);
    }
    m_portPass = std::move(pass);
    if (targets.empty()) {
        startBannerPass();
        return;
    }
    startStream(m_operations.probePorts(std::move(targets), std::move(ports)));
}

bool ScanController::isRunningPass(Generation token) const {
    return token == m_generation && m_portPass && m_portPass->token == token;
}

void ScanController::portStageEnded() {
    if (m_portPass->bannerStage) {
        finishBannerPass();
    } else {
        startBannerPass();
    }
}

// Each result is applied, then its progress published; after every signal the pass may be gone.
void ScanController::portsFound(const OpenPortsEvent& found) {
    if (!m_portPass || m_portPass->bannerStage) {
        return;
    }
    const Generation token = m_portPass->token;
    const int completed = ++m_portPass->completed;
    if (const auto index = m_scanHosts.indexOf(found.id, found.ip)) {
        Host host = m_scanHosts.all()[static_cast<std::size_t>(*index)];
        host.openPorts = found.openPorts; // an empty result too: nothing is open
        m_scanHosts.update(*index, std::move(host));
        if (!isRunningPass(token)) {
            return;
        }
    }
    m_progress.setPortScanProgress({completed, m_portPass->total});
}

void ScanController::startBannerPass() {
    const Generation token = m_portPass->token;
    if (!m_portPass->fetchBanners) {
        endPortPassAndFinish(token);
        return;
    }
    m_progress.setPhase(ScanPhase::banners);
    if (!isRunningPass(token)) {
        return;
    }
    auto& pass = *m_portPass;
    std::vector<PortPass::BannerTarget> candidates;
    for (const auto& host : m_scanHosts.all()) {
        if (!pass.targetIds.contains(host.id)) {
            continue;
        }
        if (auto kept = PortPass::bannerPortsOf(host.openPorts); !kept.empty()) {
            candidates.push_back({host.id, host.ip, std::move(kept)});
        }
    }
    pass.bannerStage = true;
    pass.completed = 0;
    pass.failures = 0;
    pass.total = static_cast<int>(candidates.size());
    m_progress.setPortScanProgress({0, pass.total});
    if (!isRunningPass(token)) {
        return;
    }
    if (candidates.empty()) {
        finishBannerPass();
        return;
    }
    startStream(m_operations.readBanners(std::move(candidates)));
}

void ScanController::bannerRead(const BannerEvent& read) {
    if (!m_portPass || !m_portPass->bannerStage) {
        return;
    }
    const Generation token = m_portPass->token;
    const int completed = ++m_portPass->completed;
    if (!read.text) {
        ++m_portPass->failures; // an earlier title stays
    } else if (const auto index = m_scanHosts.indexOf(read.id, read.ip)) {
        Host host = m_scanHosts.all()[static_cast<std::size_t>(*index)];
        host.serviceTitle = read.text;
        m_scanHosts.update(*index, std::move(host));
        if (!isRunningPass(token)) {
            return;
        }
    }
    m_progress.setPortScanProgress({completed, m_portPass->total});
}

void ScanController::finishBannerPass() {
    const Generation token = m_portPass->token;
    if (m_portPass->failures > 0) {
        m_progress.mergeWarning(ScanWarning::bannerFetchFailures(m_portPass->failures));
        if (!isRunningPass(token)) {
            return;
        }
    }
    endPortPassAndFinish(token);
}

void ScanController::endPortPassAndFinish(Generation token) {
    endPortPass();
    if (token == m_generation) {
        finishRun();
    }
}

void ScanController::endPortPass() {
    m_portPass.reset();
}

} // namespace quarry
