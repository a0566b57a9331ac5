#include "app/model/scan_controller.h"
#include "app/model/scan_controller_port_pass.h"
#include "app/platform/main_thread.h"

#include <algorithm>
#include <array>

namespace quarry {

namespace {

// The ports a banner read can use, in the order a host's candidates keep them.
constexpr std::array<int, 5> kBannerPorts{80, 443, 22, 8080, 8443};

bool isBannerPort(int port) {
    return std::find(kBannerPorts.begin(), kBannerPorts.end(), port) != kBannerPorts.end();
}

} // namespace

void ScanController::runPortScan(std::vector<int> ports, bool fetchBanners,
                                 std::optional<std::set<Uuid>> targetIds) {
    const std::set<Uuid>& ids = targetIds ? *targetIds : m_selection;
    std::vector<Host> targets;
    for (const auto& host : m_hosts) {
        if (ids.contains(host.id)) {
            targets.push_back(host);
        }
    }
    if (targets.empty() || m_state.isScanning()) {
        return;
    }
    stop();
    const Generation token = ++m_generation;
    const int all = static_cast<int>(m_hosts.size());
    setState(State::scanning(all, all));
    m_startDate = m_clock->monotonicNow();
    setElapsed(0);
    startElapsedTimer();
    setPortScanInProgress(true);
    setPortScanProgress({0, static_cast<int>(targets.size())});
    executePortScan(std::move(targets), std::make_shared<const std::vector<int>>(std::move(ports)),
                    fetchBanners, token);
}

void ScanController::executePortScan(std::vector<Host> targets, Operations::Ports ports,
                                     bool fetchBanners, Generation token) {
    if (token != m_generation) {
        return;
    }
    setPhase(ScanPhase::ports);
    if (token != m_generation) {
        return;
    }
    endPortPass();
    m_portPass = std::make_unique<PortPass>();
    m_portPass->token = token;
    m_portPass->fetchBanners = fetchBanners;
    m_portPass->jobs.reserve(targets.size());
    for (auto& target : targets) {
        m_portPass->targetIds.insert(target.id);
        m_portPass->jobs.push_back({target.id, std::move(target.ip), ports});
    }
    m_portPass->window = async::SlidingWindow(m_portPass->jobs.size(), PortPass::width);
    launchProbes();
}

bool ScanController::isRunningPass(Generation token) const {
    return token == m_generation && m_portPass && m_portPass->token == token;
}

void ScanController::launchProbes() {
    auto& pass = *m_portPass;
    if (pass.window.finished()) {
        startBannerPass();
        return;
    }
    while (const auto index = pass.window.takeNext()) {
        const auto& job = pass.jobs[*index];
        m_operations.probe(job.ip, job.ports, pass.stop.get_token(),
                           [self = QPointer<ScanController>(this), token = pass.token, id = job.id,
                            ip = job.ip](std::vector<int> open) mutable {
                               onMainThread(self, [token, id, ip, open = std::move(open)](
                                                      ScanController& c) mutable {
                                   c.probeDone(token, id, ip, std::move(open));
                               });
                           });
    }
}

// Each result is applied, then its progress published; after every signal the pass may be gone.
void ScanController::probeDone(Generation token, const Uuid& id, const std::string& ip,
                               std::vector<int> openPorts) {
    if (!isRunningPass(token) || m_portPass->bannerStage) {
        return;
    }
    m_portPass->window.ended();
    ++m_portPass->completed;
    if (const auto index = indexOf(id, ip)) {
        Host host = m_hosts[static_cast<std::size_t>(*index)];
        host.openPorts = std::move(openPorts); // an empty result too: nothing is open
        updateHost(*index, std::move(host));
        if (!isRunningPass(token)) {
            return;
        }
    }
    setPortScanProgress({m_portPass->completed, static_cast<int>(m_portPass->jobs.size())});
    if (isRunningPass(token)) {
        launchProbes();
    }
}

void ScanController::startBannerPass() {
    const Generation token = m_portPass->token;
    if (!m_portPass->fetchBanners) {
        endPortPassAndFinish(token);
        return;
    }
    setPhase(ScanPhase::banners);
    if (!isRunningPass(token)) {
        return;
    }
    auto& pass = *m_portPass;
    pass.bannerStage = true;
    pass.jobs.clear();
    for (const auto& host : m_hosts) {
        if (!pass.targetIds.contains(host.id)) {
            continue;
        }
        std::vector<int> kept;
        std::copy_if(host.openPorts.begin(), host.openPorts.end(), std::back_inserter(kept),
                     isBannerPort);
        if (!kept.empty()) {
            pass.jobs.push_back(
                {host.id, host.ip, std::make_shared<const std::vector<int>>(std::move(kept))});
        }
    }
    pass.window = async::SlidingWindow(pass.jobs.size(), PortPass::width);
    pass.completed = 0;
    pass.failures = 0;
    setPortScanProgress({0, static_cast<int>(pass.jobs.size())});
    if (isRunningPass(token)) {
        launchBannerReads();
    }
}

void ScanController::launchBannerReads() {
    auto& pass = *m_portPass;
    if (pass.window.finished()) {
        const Generation token = pass.token;
        if (pass.failures > 0) {
            mergeWarning(ScanWarning::bannerFetchFailures(pass.failures));
            if (!isRunningPass(token)) {
                return;
            }
        }
        endPortPassAndFinish(token);
        return;
    }
    while (const auto index = pass.window.takeNext()) {
        const auto& job = pass.jobs[*index];
        m_operations.banner(job.ip, *job.ports, pass.stop.get_token(),
                            [self = QPointer<ScanController>(this), token = pass.token, id = job.id,
                             ip = job.ip](std::optional<std::string> text) mutable {
                                onMainThread(self, [token, id, ip, text = std::move(text)](
                                                       ScanController& c) mutable {
                                    c.bannerDone(token, id, ip, std::move(text));
                                });
                            });
    }
}

void ScanController::bannerDone(Generation token, const Uuid& id, const std::string& ip,
                                std::optional<std::string> text) {
    if (!isRunningPass(token) || !m_portPass->bannerStage) {
        return;
    }
    m_portPass->window.ended();
    ++m_portPass->completed;
    if (!text) {
        ++m_portPass->failures; // an earlier title stays
    } else if (const auto index = indexOf(id, ip)) {
        Host host = m_hosts[static_cast<std::size_t>(*index)];
        host.serviceTitle = std::move(text);
        updateHost(*index, std::move(host));
        if (!isRunningPass(token)) {
            return;
        }
    }
    setPortScanProgress({m_portPass->completed, static_cast<int>(m_portPass->jobs.size())});
    if (isRunningPass(token)) {
        launchBannerReads();
    }
}

void ScanController::endPortPassAndFinish(Generation token) {
    endPortPass();
    if (token == m_generation) {
        finishRun();
    }
}

void ScanController::endPortPass() {
    if (m_portPass) {
        m_portPass->stop.request_stop();
        m_portPass.reset();
    }
}

std::optional<int> ScanController::indexOf(const Uuid& id, const std::string& ip) const {
    const auto found = m_indexByIP.find(ip);
    if (found != m_indexByIP.end() && m_hosts[static_cast<std::size_t>(found->second)].id == id) {
        return found->second;
    }
    // Two hosts with one address, or a list rebuilt meanwhile: the first with the id.
    const auto it = std::find_if(m_hosts.begin(), m_hosts.end(),
                                 [&id](const Host& host) { return host.id == id; });
    if (it == m_hosts.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - m_hosts.begin());
}

} // namespace quarry
