#include "scripted_probes.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace quarry::testing {

namespace {

template <typename Queue> auto takeFor(Queue& queue, const std::string& ip) {
    const auto it = std::find_if(queue.begin(), queue.end(),
                                 [&ip](const auto& pending) { return pending.call.ip == ip; });
    if (it == queue.end()) {
        throw std::logic_error("no pending call for " + ip);
    }
    auto pending = std::move(*it);
    queue.erase(it);
    return pending;
}

template <typename Queue> std::vector<ScriptedProbes::Call> callsOf(const Queue& queue) {
    std::vector<ScriptedProbes::Call> calls;
    for (const auto& pending : queue) {
        calls.push_back(pending.call);
    }
    return calls;
}

} // namespace

// The controller calls these on the main thread; the test answers there too, so no lock.
ScanOperations::Probe ScriptedProbes::probe() {
    return [this](std::string ip, ScanOperations::Ports ports, std::stop_token stop,
                  ScanOperations::ProbeDone done) {
        m_probes.push_back({{std::move(ip), *ports, std::move(stop)}, std::move(done)});
    };
}

ScanOperations::Banner ScriptedProbes::banner() {
    return [this](std::string ip, std::vector<int> ports, std::stop_token stop,
                  ScanOperations::BannerDone done) {
        m_banners.push_back({{std::move(ip), std::move(ports), std::move(stop)}, std::move(done)});
    };
}

std::vector<ScriptedProbes::Call> ScriptedProbes::pendingProbes() const {
    return callsOf(m_probes);
}

std::vector<ScriptedProbes::Call> ScriptedProbes::pendingBanners() const {
    return callsOf(m_banners);
}

void ScriptedProbes::answerProbe(const std::string& ip, std::vector<int> open) {
    auto pending = takeFor(m_probes, ip);
    std::thread([&] { pending.done(std::move(open)); }).join();
}

void ScriptedProbes::answerBanner(const std::string& ip, std::optional<std::string> text) {
    auto pending = takeFor(m_banners, ip);
    std::thread([&] { pending.done(std::move(text)); }).join();
}

} // namespace quarry::testing
