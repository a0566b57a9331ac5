#include "core/discovery/port_pass.h"

#include "core/async/stop_bridge.h"
#include "core/async/windowed.h"
#include "core/discovery/port_pass_probes.h"

#include <algorithm>
#include <utility>

namespace quarry {

namespace {

// Runs `body` over [0, count) in the pass's window on a context of the calling thread, until
// it has ended or `stop` was requested, then ends the stream.
void runWindowed(std::size_t count, async::WindowBody body, const std::stop_token& stop,
                 ScanEventQueue& events) {
    asio::io_context io(1);
    async::StopBridge bridge(io.get_executor());
    asio::co_spawn(
        io,
        async::quietCancellation(async::forEachWindowed(count, PortPass::width, std::move(body))),
        asio::bind_cancellation_slot(bridge.slot(), asio::detached));
    bridge.watch(stop);
    io.run();
    events.push(DoneEvent{});
}

} // namespace

PortPass::PortPass() : PortPass(systemPortPassProbes()) {}

PortPass::PortPass(PortPassProbes probes)
    : m_probes(std::make_shared<const PortPassProbes>(std::move(probes))) {}

ScanStream PortPass::probe(std::vector<Target> targets, Ports ports) const {
    return ScanStream([probes = m_probes, targets = std::move(targets),
                       ports = std::move(ports)](std::stop_token stop, ScanEventQueue& events) {
        auto probeOne = [&](std::size_t index) -> asio::awaitable<void> {
            const Target& target = targets[index];
            std::vector<int> open = co_await probes->probePorts(target.ip, ports, probeTimeoutMs);
            // A stopped probe found only part of what is open: it says nothing.
            if (!stop.stop_requested()) {
                events.push(OpenPortsEvent{target.id, target.ip, std::move(open)});
            }
        };
        runWindowed(targets.size(), std::move(probeOne), stop, events);
    });
}

ScanStream PortPass::readBanners(std::vector<BannerTarget> targets) const {
    return ScanStream([probes = m_probes, targets = std::move(targets)](std::stop_token stop,
                                                                        ScanEventQueue& events) {
        auto readOne = [&](std::size_t index) -> asio::awaitable<void> {
            const BannerTarget& target = targets[index];
            std::optional<std::string> text = co_await probes->readBanner(target.ip, target.ports);
            if (!stop.stop_requested()) {
                events.push(BannerEvent{target.id, target.ip, std::move(text)});
            }
        };
        runWindowed(targets.size(), std::move(readOne), stop, events);
    });
}

std::vector<int> PortPass::bannerPortsOf(std::span<const int> openPorts) {
    std::vector<int> kept;
    std::copy_if(openPorts.begin(), openPorts.end(), std::back_inserter(kept), [](int port) {
        return std::find(bannerPorts.begin(), bannerPorts.end(), port) != bannerPorts.end();
    });
    return kept;
}

} // namespace quarry
