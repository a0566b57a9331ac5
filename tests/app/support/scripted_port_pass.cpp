#include "scripted_port_pass.h"

#include <algorithm>
#include <stdexcept>

namespace quarry::testing {

namespace {

template <typename Target>
const Target& targetAt(const std::vector<Target>& targets, const std::string& ip) {
    const auto it = std::find_if(targets.begin(), targets.end(),
                                 [&ip](const Target& target) { return target.ip == ip; });
    if (it == targets.end()) {
        throw std::logic_error("no target at " + ip);
    }
    return *it;
}

template <typename Target>
std::vector<std::string> addressesOf(const std::vector<Target>& targets) {
    std::vector<std::string> ips;
    for (const auto& target : targets) {
        ips.push_back(target.ip);
    }
    return ips;
}

bool everyRunEnded(const ScriptedScan& runs, std::size_t count) {
    for (std::size_t run = 0; run < count; ++run) {
        if (!runs.runEnded(run)) {
            return false;
        }
    }
    return true;
}

} // namespace

ScriptedPortPass::ScriptedPortPass() : m_calls(std::make_shared<Calls>()) {}

// The controller calls these on the main thread, where the test reads the calls: no lock.
ScanOperations::ProbePorts ScriptedPortPass::probePorts() {
    return [this](std::vector<PortPass::Target> targets, ScanOperations::Ports ports) {
        m_calls->probes.push_back({std::move(targets), *ports});
        return m_probeRuns.stream();
    };
}

ScanOperations::ReadBanners ScriptedPortPass::readBanners() {
    return [this](std::vector<PortPass::BannerTarget> targets) {
        m_calls->banners.push_back({std::move(targets)});
        return m_bannerRuns.stream();
    };
}

std::vector<ScriptedPortPass::ProbeCall> ScriptedPortPass::probeCalls() const {
    return m_calls->probes;
}

std::vector<ScriptedPortPass::BannerCall> ScriptedPortPass::bannerCalls() const {
    return m_calls->banners;
}

std::vector<std::string> ScriptedPortPass::probedAddresses() const {
    return m_calls->probes.empty() ? std::vector<std::string>{}
                                   : addressesOf(m_calls->probes.back().targets);
}

std::vector<std::string> ScriptedPortPass::bannerAddresses() const {
    return m_calls->banners.empty() ? std::vector<std::string>{}
                                    : addressesOf(m_calls->banners.back().targets);
}

void ScriptedPortPass::answerProbe(const std::string& ip, std::vector<int> open) {
    const auto& target = targetAt(m_calls->probes.at(m_calls->probes.size() - 1).targets, ip);
    m_probeRuns.push(OpenPortsEvent{target.id, target.ip, std::move(open)});
}

void ScriptedPortPass::answerBanner(const std::string& ip, std::optional<std::string> text) {
    const auto& target = targetAt(m_calls->banners.at(m_calls->banners.size() - 1).targets, ip);
    m_bannerRuns.push(BannerEvent{target.id, target.ip, std::move(text)});
}

void ScriptedPortPass::endProbes() {
    m_probeRuns.push(DoneEvent{});
    m_probeRuns.finish();
}

void ScriptedPortPass::endBanners() {
    m_bannerRuns.push(DoneEvent{});
    m_bannerRuns.finish();
}

bool ScriptedPortPass::allStagesEnded() const {
    return everyRunEnded(m_probeRuns, m_calls->probes.size()) &&
           everyRunEnded(m_bannerRuns, m_calls->banners.size());
}

} // namespace quarry::testing
